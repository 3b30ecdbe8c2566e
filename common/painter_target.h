#pragma once

#include "common/draw_target.h"
#include "common/drawing_memo.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// Drawing targets over QPainter: hundredths of a millimetre map to device pixels through the
// device's resolution.

namespace common {

// Device pixels of a length in hundredths of a millimetre at a resolution in dots per inch, and
// back; the canvases size their pictures with the same conversion the targets draw with.
inline double hundredths_to_pixels(double hundredths, double dpi) {
    return hundredths * dpi / 2540.0;
}
inline double pixels_to_hundredths(double pixels, double dpi) {
    return pixels * 2540.0 / dpi;
}

class PainterTarget : public DrawTarget {
public:
    void fill_rect(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void round_rect(int left, int top, int right, int bottom, int corner_width,
                    int corner_height) override;
    void line(int x1, int y1, int x2, int y2) override;
    void write_text(int x, int y, const std::string& text) override;
    TextExtent measure_text(const std::string& text) override;
    void set_clip(const Clip& clip) override;
    void clear_clip() override;

    // Device pixels of a length in hundredths of a millimetre, and back.
    double to_pixels_x(double hundredths);
    double to_pixels_y(double hundredths);
    int to_hundredths_x(double pixels);
    int to_hundredths_y(double pixels);

protected:
    virtual QPainter& painter() = 0;
    // What the painter draws on.
    virtual const QPaintDevice& device() { return *painter().device(); }
    // Fills device pixels with an opaque colour.
    virtual void fill_pixels(const QRect& pixels, Colour colour);
    // The device's resolution is read again the next time it is needed (a new device).
    void forget_device() { dpi_.reset(); }

private:
    struct Dpi {
        int x;
        int y;
    };
    // The device's logical resolution, read once per device.
    const Dpi& dpi();
    QRect device_rect(int left, int top, int right, int bottom);
    // A font as the device resolves it, with the texts laid out in it. Building these is most
    // of the cost of writing a short text, and the same few fonts and digits come back again.
    struct PreparedFont {
        Font spec;
        int dpi_x;
        int dpi_y;
        QFont font;
        QFontMetricsF metrics;
        std::unordered_map<std::string, QStaticText> texts;
        std::unordered_map<std::string, TextExtent> extents;
    };

    PreparedFont& current_font();
    const QStaticText& laid_out(PreparedFont& font, const std::string& text);
    void apply_pen_and_brush(QPainter& p);

    std::vector<PreparedFont> fonts_;
    std::optional<Dpi> dpi_;

protected:
    // The state's font as the device resolves it, and a text laid out in it, for targets that
    // write their texts their own way.
    const QFont& current_qfont() { return current_font().font; }
    const QStaticText& laid_out_text(const std::string& text) {
        return laid_out(current_font(), text);
    }
};

// Draws on a painter that the caller keeps active (a printer page, a widget's paint event).
class ActivePainterTarget : public PainterTarget {
public:
    explicit ActivePainterTarget(QPainter& painter) : painter_(painter) {}

protected:
    QPainter& painter() override { return painter_; }

private:
    QPainter& painter_;
};

// Draws on an image; the painter opens on the first command that needs it and closes with
// end(). On a 32-bit RGB image without a clip, fills go straight into the pixels and the
// shapes and texts drawn again are put down from what they drew the first times.
class ImageTarget : public PainterTarget {
public:
    explicit ImageTarget(QImage& image) : image_(image) {}
    ~ImageTarget() override { end(); }
    // Finishes pending drawing so the image can be read, resized or copied.
    void end();

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void round_rect(int left, int top, int right, int bottom, int corner_width,
                    int corner_height) override;
    void line(int x1, int y1, int x2, int y2) override;
    void write_text(int x, int y, const std::string& text) override;
    void set_clip(const Clip& clip) override;
    void clear_clip() override;

    // The pixels drawn on since forget_drawn_area(), as rectangles; null when a command drew
    // where it could not be told.
    const std::vector<QRect>* drawn_area() const;
    void forget_drawn_area();

protected:
    QPainter& painter() override;
    const QPaintDevice& device() override { return image_; }
    void fill_pixels(const QRect& pixels, Colour colour) override;

private:
    bool draws_pixels_itself() const;
    // Draws a shape or a text through the painter, or from its sprite once it has one; `area`
    // gives the pixels to capture it in, and is asked only then.
    template <typename Area, typename Draw>
    void draw_remembered(DrawingKey key, const Area& area, PixelSprite::Drawing drawing,
                         const Draw& draw);
    QRect shape_area(int left, int top, int right, int bottom);
    void note_drawn(const QRect& pixels);

    QImage& image_;
    std::optional<QPainter> painter_;
    QPainter* capturing_ = nullptr; // the scratch painter while a sprite is captured
    bool clipped_ = false;
    std::vector<QRect> drawn_;
    bool drawn_unknown_ = false;
    DrawingMemo memo_;
};

QColor to_qcolor(Colour colour);
// The font of a drawing state, before a device resolves it.
QFont to_qfont(const Font& spec);

} // namespace common
