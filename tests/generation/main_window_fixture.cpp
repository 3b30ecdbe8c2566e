/*
 * Sets up the main-window fixture and gives tests short ways to read and fill the batch list and
 * to run a generation through the page's controls. The constructor sets up the program globals,
 * installs a recording desktop host and creates the window. The destructor undoes these steps in
 * reverse order.
 */
#include "main_window_fixture.h"

#include <array>
#include <string_view>

namespace generation {

MainWindowTest::MainWindowTest() {
    init_globals();
    globals().g_message_title = "Zorvik:";
    // The raw pointer is taken before the host is handed over, so tests can still inspect what it
    // recorded. The host that was installed before is kept so it can be put back later.
    auto desktop = std::make_unique<platform::RecordingDesktopHost>();
    desktop_ = desktop.get();
    previous_desktop_ = platform::set_desktop_host(std::move(desktop));
    window_ = std::make_unique<MainWindow>();
    // A fixed source keeps shuffled runs the same from one test run to the next.
    window_->batch_state().shuffle_draw = seeded_uniform_draw(20261216);
}

MainWindowTest::~MainWindowTest() {
    // The window goes first, while the desktop host and the globals it may use still exist.
    window_.reset();
    platform::set_desktop_host(std::move(previous_desktop_));
    release_globals();
}

std::vector<std::string> MainWindowTest::take_box_texts() {
    std::vector<std::string> texts;
    for (const platform::ShownBox& box : dialogs_->boxes)
        texts.push_back(box.text);
    dialogs_->boxes.clear();
    return texts;
}

std::vector<MainWindowTest::Row> MainWindowTest::rows() {
    std::vector<Row> result;
    const common::RowListView* list = c().batch_list;
    for (int i = 0; i < list->row_count(); ++i)
        result.push_back({list->cell_text(i, 0).toStdString(), list->cell_text(i, 1).toStdString(),
                          list->is_checked(i)});
    return result;
}

void MainWindowTest::put_rows(const std::vector<std::string>& codes, const char* type) {
    common::RowListView* list = c().batch_list;
    list->clear_rows();
    for (const std::string& code : codes) {
        // A leading '-' marks an unchecked row and is removed from the cell, so "-123" becomes
        // cell "123", unchecked. An empty code stays checked.
        const bool unchecked = !code.empty() && code.front() == '-';
        const std::array<std::string_view, 2> cells{
            unchecked ? std::string_view(code).substr(1) : std::string_view(code), type};
        list->append_row(cells, !unchecked);
    }
}

void MainWindowTest::click_row(int row) {
    c().batch_list->set_current_row(row);
    emit c().batch_list->clicked(c().batch_list->model()->index(row, 0));
}

void MainWindowTest::generate(int type, const char* start, const char* count, QRadioButton* mode) {
    choose(c().batch_type_combo, type);
    c().start_edit->setText(start);
    c().count_edit->setText(count);
    (mode ? mode : c().increasing_radio)->setChecked(true);
    c().generate_button->click();
}

} // namespace generation
