#include "main_window_fixture.h"

namespace generation {

MainWindowTest::MainWindowTest() {
    init_globals();
    globals().g_message_title = "Zorvik:";
    auto desktop = std::make_unique<platform::RecordingDesktopHost>();
    desktop_ = desktop.get();
    previous_desktop_ = platform::set_desktop_host(std::move(desktop));
    window_ = std::make_unique<MainWindow>();
    // A fixed source keeps shuffled runs the same from one test run to the next.
    window_->batch_state().shuffle_draw = seeded_uniform_draw(20261216);
}

MainWindowTest::~MainWindowTest() {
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
    QTreeWidget* list = c().batch_list;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        result.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                          row->checkState(0) == Qt::Checked});
    }
    return result;
}

void MainWindowTest::put_rows(const std::vector<std::string>& codes, const char* type) {
    QTreeWidget* list = c().batch_list;
    list->clear();
    for (const std::string& code : codes) {
        const bool unchecked = !code.empty() && code.front() == '-';
        auto* row = new QTreeWidgetItem(
            list, QStringList{QString::fromStdString(unchecked ? code.substr(1) : code), type});
        row->setCheckState(0, unchecked ? Qt::Unchecked : Qt::Checked);
    }
}

void MainWindowTest::generate(int type, const char* start, const char* count, QRadioButton* mode) {
    choose(c().batch_type_combo, type);
    c().start_edit->setText(start);
    c().count_edit->setText(count);
    (mode ? mode : c().increasing_radio)->setChecked(true);
    c().generate_button->click();
}

} // namespace generation
