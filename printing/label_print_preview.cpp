/*
 * Draws the current page into the page canvas and fits that picture into the preview area. A
 * redraw sizes the canvas picture from the layout's paper size and orientation and has
 * LabelPageRenderer draw the page on it. show_page_picture then scales the picture by the zoom
 * geometry, places the holder label and sets up the scroll bars. It stores the preview offsets in
 * the layout, and the scroll handlers move the holder relative to those offsets. A window resize
 * lays the panels out again and then runs the same display step.
 */
#include "printing/label_print_window.h"

#include "platform/events.h"
#include "printing/label_page_renderer.h"
#include "printing/preview_zoom.h"

#include <QApplication>
#include <QPixmap>

#include <cmath>

namespace printing {

// Modes 1 and 2 turn a value into canvas pixels along x or y. Mode 3 and any other mode go the
// other way: they pass a pixel value through pixels_to_hundredths at the x or y resolution and
// round it to the nearest integer.
int LabelPrintWindow::convert_units_to_preview_pixels(int value, int mode) const {
    const common::Canvas& canvas = *c_.page_canvas;
    switch (mode) {
    case 1:
        return canvas.to_pixels_x(value);
    case 2:
        return canvas.to_pixels_y(value);
    case 3:
        return static_cast<int>(std::lround(common::pixels_to_hundredths(value, canvas.dpi_x())));
    default:
        return static_cast<int>(std::lround(common::pixels_to_hundredths(value, canvas.dpi_y())));
    }
}

// The size of one canvas pixel along x and y in pixels_to_hundredths units, handed to the renderer
// together with the picture-to-screen ratio.
PreviewPixel LabelPrintWindow::preview_pixel() const {
    return {common::pixels_to_hundredths(1, c_.page_canvas->dpi_x()),
            common::pixels_to_hundredths(1, c_.page_canvas->dpi_y())};
}

void LabelPrintWindow::redraw_label_preview_page(int page) {
    // Pages outside 1 to the page count are ignored. This also covers a layout that failed with a
    // negative count or has no pages.
    if (page <= 0 || page > layout_.g_page_count_result)
        return;
    platform::process_pending_events();
    // The wait cursor stays up while the page is drawn and shown. restoreOverrideCursor below
    // pairs with this single set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    draw_label_preview_page(page);
    show_page_picture();
    QApplication::restoreOverrideCursor();
}

void LabelPrintWindow::draw_label_preview_page(int page) {
    // The paper sizes are multiplied by 10 before modes 1 and 2 turn them into pixels. In
    // landscape the two are swapped, so the picture's width follows the printed orientation.
    double across = static_cast<double>(layout_.g_paper_width) * 10;
    double down = static_cast<double>(layout_.g_paper_height) * 10;
    if (layout_.g_landscape == 1)
        std::swap(across, down);
    const QSize picture(convert_units_to_preview_pixels(static_cast<int>(across), 1),
                        convert_units_to_preview_pixels(static_cast<int>(down), 2));
    c_.page_canvas->set_picture_size(picture);
    LabelPageRenderer(PageTarget::kPreview, preview_pixel(),
                      picture_pixels_per_shown_pixel(picture, c_.preview_area->size()))
        .draw_page(c_.page_canvas->target(), sheet(), page);
}

// The picture takes the focus only when the user asked for it with the zoom list or the page
// tree: a redraw while a number is typed leaves the focus in its box.
void LabelPrintWindow::on_label_print_zoom_selected() {
    show_page_picture();
    c_.page_holder->setFocus();
}

void LabelPrintWindow::show_page_picture() {
    // Updates stay off while the holder is moved, resized and refilled, so the steps are not
    // painted one by one.
    setUpdatesEnabled(false);
    const QImage& picture = c_.page_canvas->picture();
    // Zoom modes count from 1, while the combo index counts from 0.
    const ZoomGeometry g = zoom_geometry({.mode = c_.zoom_combo->currentIndex() + 1,
                                          .picture = picture.size(),
                                          .area = c_.preview_area->size(),
                                          .hscroll = c_.hscroll->size(),
                                          .vscroll = c_.vscroll->size()});
    // Offsets apply only while the picture scrolls; a centred picture gets 0.
    layout_.g_preview_offset_x = g.scroll ? g.holder.x() : 0;
    layout_.g_preview_offset_y = g.scroll ? g.holder.y() : 0;
    for (QScrollBar* bar : {c_.hscroll, c_.vscroll}) {
        // Blocked so that setValue(0) does not call the scroll handlers, which would move the
        // holder from the old offsets.
        const QSignalBlocker blocker(bar);
        bar->setEnabled(g.scroll);
        bar->setValue(0);
    }
    c_.hscroll->setMaximum(g.hscroll_maximum);
    c_.vscroll->setMaximum(g.vscroll_maximum);
    c_.page_holder->setGeometry(g.holder);
    c_.page_holder->setAlignment(g.scroll ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
    // An empty shown size clears the holder instead of scaling the picture down to nothing.
    if (g.shown.isEmpty())
        c_.page_holder->clear();
    else
        c_.page_holder->setPixmap(QPixmap::fromImage(
            picture.scaled(g.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setUpdatesEnabled(true);
}

void LabelPrintWindow::on_label_print_hscroll_changed(int position) {
    // The holder's x is the offset minus the bar position: offset 10 and position 40 put it at
    // -30, so the picture slides left as the bar moves right.
    c_.page_holder->move(layout_.g_preview_offset_x - position, c_.page_holder->y());
}

void LabelPrintWindow::on_label_print_vscroll_changed(int position) {
    c_.page_holder->move(c_.page_holder->x(), layout_.g_preview_offset_y - position);
}

void LabelPrintWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    on_label_print_window_resized();
}

void LabelPrintWindow::on_label_print_window_resized() {
    const int cw = width();
    const int ch = height();
    // Only a change of width lays the window out again; a change of height alone is ignored, and
    // so is a minimized window.
    if (cw == layout_.g_print_window_width || isMinimized())
        return;
    layout_.g_print_window_width = cw;
    c_.menu_bar->resize(cw, c_.menu_bar->height());
    c_.button_line->resize(cw, c_.button_line->height());
    c_.status_bar->setGeometry(0, ch - c_.status_bar->height(), cw, c_.status_bar->height());
    c_.panel->resize(c_.panel->width(), ch - c_.panel->y() - c_.status_bar->height());
    c_.page_tree->resize(c_.page_tree->width(), c_.panel->height() - c_.page_tree->y() - 8);
    c_.background_label->resize(cw - c_.background_label->x() - 6, c_.panel->height() - 4);
    // The preview area leaves room for two scroll-bar thicknesses across, and for two plus 4
    // pixels down. The bars are then placed along its right and bottom edges.
    c_.preview_area->resize(c_.background_label->width() - 2 * c_.vscroll->width(),
                            c_.background_label->height() - 2 * c_.hscroll->height() - 4);
    const QRect area = c_.preview_area->geometry();
    c_.vscroll->setGeometry(area.x() + area.width(), c_.vscroll->y(), c_.vscroll->width(),
                            area.height());
    c_.hscroll->setGeometry(c_.hscroll->x(), area.y() + area.height(), area.width(),
                            c_.hscroll->height());
    // Refits the picture to the new area size.
    show_page_picture();
}

} // namespace printing
