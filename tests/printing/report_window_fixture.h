/*
 * Shared set-up for tests that drive the report windows through Qt. A source widget owns a tree
 * list with four titled columns and two priced rows, dialog boxes are scripted and recorded, and a
 * scratch folder is held for each test. Tests open the settings window on that list with open(),
 * read shown box texts with box_texts() and find a preview with open_preview().
 */
#pragma once

#include "platform/scripted_dialog_host.h"
#include "printing/formula_window.h"
#include "printing/report_engine_window.h"
#include "printing/report_settings_window.h"
#include "printing/report_state.h"
#include "support/scratch_folder.h"
#include "typed_formula.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace printing {

// The open print preview of a report, if any.
inline ReportPreview* open_preview() {
    // Only top-level widgets are searched and the first visible ReportPreview wins, so a hidden
    // preview counts as not open.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<ReportPreview*>(window); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// A window with a report-style list of priced rows, a scratch registry and scripted boxes;
// every report window left over is closed afterwards.
class ReportWindowTest : public ::testing::Test {
protected:
    ReportWindowTest() {
        source_ = std::make_unique<QWidget>();
        // list_ is owned by source_ through Qt parenting and goes with it, so it is never deleted
        // on its own.
        list_ = new QTreeWidget(source_.get());
        list_->setHeaderLabels({"   条码号码", "  产品名称", "零售价格", "数 量"});
        add_row({"6901234567892", "苹果", "￥12.50", "3"});
        add_row({"6901234567893", "梨", "$2.25", "10"});
    }

    // Windows are closed and their queued deletions run before the source widget is destroyed,
    // then once more after, all while scratch_ and dialogs_ still exist.
    ~ReportWindowTest() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != source_.get())
                window->close();
        flush();
        source_.reset();
        flush();
    }

    void add_row(const std::vector<std::string>& cells) {
        auto* item = new QTreeWidgetItem(list_);
        for (std::size_t c = 0; c < cells.size(); ++c)
            item->setText(static_cast<int>(c), QString::fromStdString(cells[c]));
    }

    ReportSettingsWindow& open(const std::string& title = "", const std::string& header = "",
                               const std::string& footer = "", const std::string& remark = "") {
        return *open_report_settings_for_list(source_.get(), list_, title, header, footer, remark);
    }

    // processEvents alone does not run deferred deletes, so they are sent explicitly, which
    // destroys widgets scheduled with deleteLater.
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the texts of every box the scripted dialogs have recorded so far, in their recorded
    // order.
    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const platform::ShownBox& box : dialogs_->boxes)
            texts.push_back(box.text);
        return texts;
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    std::unique_ptr<QWidget> source_;
    QTreeWidget* list_;
};

} // namespace printing
