/*
 * Draws pictures in three passes and prints one text line per picture: a key built from the loop
 * indices, then an MD5 hex digest of the pixels or bytes. main picks the off-screen platform
 * unless one is set, and writes the stored OCR-B font into a temporary folder and registers it. It
 * stops with exit code 1 if that family does not resolve. Scripted dialogs are then installed, and
 * main_window_pictures, label_symbols and image_texts run in that fixed order, so the lines of two
 * runs can be compared one to one.
 */
#include "common/painter_target.h"
#include "generation/main_window.h"
#include "platform/fonts.h"
#include "platform/scripted_dialog_host.h"
#include "resources/stored_files.h"
#include "symbols/check_digit.h"
#include "symbols/label_symbol_renderer.h"
#include "symbols/magnification.h"
#include "symbols/symbol_type.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFontInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Prints one line per picture drawn over a table of codes, types and settings: the main
// window's symbol pictures and visible previews, label symbols, and texts on an image. A
// change that must leave every pixel as it was is checked by comparing the output of a build
// before it with that of a build after it (run it at QT_SCALE_FACTOR 1 and 2).

namespace {

// Family name that the registration check compares against. It is also the first digit font in the
// main window pass and the first face in the other two passes.
constexpr const char* kOcrFamily = "OCR-B 10 BT";

// MD5 of the raw bytes, as lowercase hex from QByteArray::toHex.
std::string digest(const char* data, qsizetype size) {
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Converts to RGB32 so images of any format hash the same pixel layout. Copying width*4 bytes per
// row hashes only pixels. The "WxH " prefix keeps equal bytes of different shapes apart, e.g.
// "500x500 <hex>".
std::string digest(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4);
    return std::to_string(rgb.width()) + "x" + std::to_string(rgb.height()) + " " +
           digest(bytes.constData(), bytes.size());
}

bool register_ocr_font(const QString& folder) {
    // The temporary ofstream is closed at the end of its statement, so the file is complete before
    // register_font_file reads it.
    const std::string file = QDir(folder).filePath("Ocrb10n.ttf").toStdString();
    const QByteArray bytes = resources::ocr_font_bytes();
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
    // True only when the registrar reports exactly one font and Qt resolves the family to this
    // exact name, so a substituted fallback font is not taken for OCR-B.
    return platform::register_font_file(file) == 1 &&
           QFontInfo(QFont(kOcrFamily)).family() == kOcrFamily;
}

// type is the index used for the type combo and for compute_check_digit_for_type; digits carries
// the code without its check digit.
struct Code {
    int type;
    const char* digits;
};

// Two or three codes for each of types 0 to 3, of 12, 7, 11 and 6 digits.
const std::vector<Code> kCodes{
    {0, "690123456789"}, {0, "712345678901"}, {0, "012345678901"}, {1, "6901234"}, {1, "8888888"},
    {2, "03600029145"},  {2, "12345678901"},  {3, "123456"},       {3, "100016"},
};

struct AddedTexts {
    const char* top;
    const char* bottom;
};

// In order: no added text, top only, bottom only, and a long mixed-script top with "g" below.
const std::vector<AddedTexts> kAddedTexts{{"", ""},
                                          {"ABC 123", ""},
                                          {"", "底部文字"},
                                          {"很长很长的顶部文字 Wide text over the frame", "g"}};

void print_preview(generation::MainWindow& window, const std::string& key) {
    const symbols::PreviewLayout& preview = window.preview_layout();
    // drawn flag, the stored preview picture bytes, the picture the canvas shows and the size
    // label text, all on one line under the key.
    std::printf("%s drawn=%d bmp=%s shown=%s caption=%s\n", key.c_str(), preview.g_preview_drawn,
                digest(preview.g_preview_picture.data(),
                       static_cast<qsizetype>(preview.g_preview_picture.size()))
                    .c_str(),
                digest(window.controls().preview_canvas->picture()).c_str(),
                window.controls().size_label->text().toStdString().c_str());
}

void main_window_pictures() {
    generation::MainWindow window;
    generation::MainControls& c = window.controls();
    // Both combos get the installed families. "No Such Font" goes only into the digit combo, so
    // findText finds it there and the preview is drawn with a family that does not exist.
    for (const std::string& family : platform::installed_font_families()) {
        c.digit_font_combo->addItem(QString::fromStdString(family));
        c.text_font_combo->addItem(QString::fromStdString(family));
    }
    c.digit_font_combo->addItem("No Such Font");
    const std::vector<QString> digit_fonts{kOcrFamily, "DejaVu Sans", "No Such Font"};
    const std::vector<QString> text_fonts{"WenQuanYi Micro Hei", "DejaVu Serif"};
    const std::vector<common::Colour> colours{0x000000, 0x0000FF, 0x8040C0};
    int count = 0;
    // 9 codes × kMagnificationCount × 3 fonts × 3 colours × 4 flag values × 4 text sets, i.e. 1296
    // previews per magnification item.
    for (const Code& code : kCodes)
        for (int item = 0; item < symbols::kMagnificationCount; ++item)
            for (std::size_t f = 0; f < digit_fonts.size(); ++f)
                for (std::size_t k = 0; k < colours.size(); ++k)
                    for (int flags = 0; flags < 4; ++flags)
                        for (std::size_t t = 0; t < kAddedTexts.size(); ++t) {
                            c.type_combo->setCurrentIndex(code.type);
                            c.magnification_combo->setCurrentIndex(item);
                            c.digit_font_combo->setCurrentIndex(
                                c.digit_font_combo->findText(digit_fonts[f]));
                            // A text font that is not installed gives findText -1, which leaves
                            // the combo with no current item. (t + flags) % 2 alternates the two
                            // families.
                            c.text_font_combo->setCurrentIndex(c.text_font_combo->findText(
                                text_fonts[(t + flags) % text_fonts.size()]));
                            c.colour_picker->set_colour(colours[k]);
                            // Bit 0 clear shows the digits and bit 1 clear shows the quiet zone
                            // marks, so flags 0 shows both and flags 3 neither.
                            c.show_digits_check->setChecked((flags & 1) == 0);
                            c.quiet_zone_marks_check->setChecked((flags & 2) == 0);
                            c.top_text_edit->setText(kAddedTexts[t].top);
                            c.bottom_text_edit->setText(kAddedTexts[t].bottom);
                            c.digits_edit->setText(code.digits);
                            // count is incremented first, so the 97th, 194th, … previews get an
                            // empty check digit label and are drawn from an incomplete code.
                            const bool incomplete = ++count % 97 == 0;
                            c.check_digit_label->setText(
                                incomplete ? QString()
                                           : QString::number(symbols::compute_check_digit_for_type(
                                                 code.type, code.digits)));
                            // Every 13th preview goes through the apply-height button instead of
                            // compose_preview: count 13 sets "31.5" and count 26 sets "8". Count
                            // 1261 is both incomplete and height-applied.
                            if (count % 13 == 0) {
                                c.bar_height_edit->setText(count % 26 == 0 ? "8" : "31.5");
                                c.apply_height_button->click();
                            } else {
                                window.compose_preview();
                            }
                            // The key carries every loop index and the incomplete mark, so each
                            // line names its combination.
                            print_preview(window, "preview " + std::string(code.digits) + " m" +
                                                      std::to_string(item) + " f" +
                                                      std::to_string(f) + " c" + std::to_string(k) +
                                                      " flags" + std::to_string(flags) + " t" +
                                                      std::to_string(t) +
                                                      (incomplete ? " incomplete" : ""));
                        }
}

// Digits plus their computed check digit, e.g. "6901234" with type 1 gives eight characters.
std::string full_code(const Code& code) {
    return code.digits +
           std::to_string(symbols::compute_check_digit_for_type(code.type, code.digits));
}

void label_symbols() {
    const std::vector<std::string> fonts{kOcrFamily, "DejaVu Sans"};
    const std::vector<common::Colour> backgrounds{common::kNoColour, 0x00FFFF};
    for (const Code& code : kCodes)
        for (int magnification : {1, 4, 9, 14})
            for (int angle : {0, 90, 180, 270})
                for (std::size_t f = 0; f < fonts.size(); ++f)
                    for (std::size_t b = 0; b < backgrounds.size(); ++b)
                        for (int printer = 0; printer < 2; ++printer) {
                            // A fresh white image each time. The printer path uses 1200×1200 at
                            // 11811 dots per metre (300 dpi), the canvas path 500×500 at 3780
                            // (about 96 dpi).
                            QImage image(printer ? 1200 : 500, printer ? 1200 : 500,
                                         QImage::Format_RGB32);
                            const int dots_per_metre = printer ? 11811 : 3780;
                            image.setDotsPerMeterX(dots_per_metre);
                            image.setDotsPerMeterY(dots_per_metre);
                            image.fill(Qt::white);
                            common::ImageTarget target(image);
                            target.state().brush_style = common::BrushStyle::kSolid;
                            const symbols::BarcodeElementParams params{
                                .type = code.type,
                                .code = full_code(code),
                                .angle = angle,
                                .colour = 0x202080,
                                .background = backgrounds[b],
                                .show_text = 1,
                                .font = {.face = fonts[f], .size = 9}};
                            const symbols::ElementRect rect{500, 500, 9000, 9000};
                            // The printer path passes magnification to the draw call, the canvas
                            // path to the parameter call. Both draw into the same rect.
                            if (printer) {
                                symbols::set_barcode_element_params_printer(params);
                                symbols::draw_barcode_element_printer(target, magnification, 1,
                                                                      rect);
                            } else {
                                symbols::set_barcode_element_params_canvas(params, magnification);
                                symbols::draw_barcode_element_canvas(target, 1, rect);
                            }
                            // The target is ended before the image is hashed.
                            target.end();
                            std::printf("label %s m%d a%d f%zu b%zu p%d %s\n",
                                        full_code(code).c_str(), magnification, angle, f, b,
                                        printer, digest(image).c_str());
                        }
}

// Texts over and beside bars, turned, with backgrounds, and clipped.
void image_texts() {
    const std::vector<std::string> texts{"0", "7", "ABC", "条码 123", ">"};
    const std::vector<std::string> faces{kOcrFamily, "DejaVu Sans", "WenQuanYi Micro Hei"};
    for (int dpi : {96, 192, 300}) {
        QImage image(700, 300, QImage::Format_RGB32);
        // dpi / 0.0254 rounded half up: 96 → 3780, 192 → 7559, 300 → 11811.
        const int dots_per_metre = static_cast<int>(dpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
        image.fill(Qt::white);
        common::ImageTarget target(image);
        common::DrawState& state = target.state();
        state.brush_colour = 0x000000;
        // 40 black bars, each 40 units wide, every 137 units, for texts to fall over and beside.
        for (int bar = 0; bar < 40; ++bar)
            target.fill_rect(200 + bar * 137, 500, 240 + bar * 137, 2000);
        // n runs through 3 faces × 3 sizes × 3 escapements × 2 backgrounds × 5 texts = 270 texts
        // per dpi and restarts for each dpi.
        int n = 0;
        for (const std::string& face : faces)
            for (int size : {5, 9, 14})
                for (int escapement : {0, 900, 450})
                    for (common::Colour background : {common::kNoColour, 0xE0E0E0u})
                        for (const std::string& text : texts) {
                            ++n;
                            // Every 5th text is bold and every 7th italic, so n = 35 is both.
                            state.font = {.face = face,
                                          .size = size,
                                          .escapement = escapement,
                                          .bold = n % 5 == 0,
                                          .italic = n % 7 == 0};
                            state.text_colour = n % 3 == 0 ? 0x0000FF : 0x000000;
                            state.text_background = background;
                            // Every 11th text is clipped. The clip is cleared right after the text
                            // and its measurement, so it affects that one text only.
                            if (n % 11 == 0)
                                target.set_clip(
                                    {.left = 1000, .top = 300, .right = 9000, .bottom = 2500});
                            // Multiplying n by 733 and 419 modulo the area spreads the texts over
                            // it. The small n%4 and n%3 offsets vary subpixel placement.
                            const int x = (n * 733) % 17000 + (n % 4) * 7;
                            const int y = (n * 419) % 5500 + (n % 3) * 5;
                            target.write_text(x, y, text);
                            const common::TextExtent extent = target.measure_text(text);
                            target.clear_clip();
                            // n = 29, 58, … 261 print 9 intermediate digests per dpi, each with
                            // the last text's measured extent.
                            if (n % 29 == 0) {
                                target.end();
                                std::printf("texts dpi%d n%d %s extent=%dx%d\n", dpi, n,
                                            digest(image).c_str(), extent.width, extent.height);
                            }
                        }
        target.end();
        // Digest of the finished image for this dpi.
        std::printf("texts dpi%d all %s\n", dpi, digest(image).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Off-screen only when no platform is set, so QT_QPA_PLATFORM can still choose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holds the font file for the life of main.
    QTemporaryDir folder;
    if (!register_ocr_font(folder.path())) {
        std::fprintf(stderr, "the OCR-B font did not register\n");
        return 1;
    }
    const platform::ScopedScriptedDialogs dialogs; // no box may wait for an answer
    main_window_pictures();
    label_symbols();
    image_texts();
    return 0;
}
