/*
 * Gives database window tests a scratch program folder holding the delivered files, a shown parent
 * widget, scripted dialogs, a fixed today and internal failures that throw. A test seeds records
 * with store() before open_window(), because the window opens the database when it loads. TearDown
 * undoes SetUp in reverse: it deletes the window, closes every file the context's engine holds,
 * then clears the fixed date and puts back the failure handler that was in place before. status_of
 * and cell read the first status bar part and one list cell as plain strings.
 */
#pragma once

#include "database/barcode_database.h"
#include "database/database_window.h"
#include "platform/clock.h"
#include "platform/internal_failure.h"
#include "platform/scripted_dialog_host.h"
#include "support/scratch_folder.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace database::testing {

// A scratch program folder with the delivered empty barcode database, a stand-in for the main
// window, scripted dialogs and internal failures that throw.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assert here leaves SetUp at once, before the handler is swapped and the date is
        // fixed.
        ASSERT_TRUE(make_delivered_files(scratch_.path(), context_.settings.database_password));
        previous_failure_ =
            platform::set_internal_failure_handler([](int code, const std::string& message) {
                // Turning an internal failure into an exception lets a test catch it where it
                // happens, in place of the program's usual handling.
                throw platform::InternalFailure(code, message);
            });
        // With today fixed, any date the window shows or stores is the same on every run.
        platform::set_fixed_today(platform::CalendarDate{2026, 12, 13, 0});
        main_window_.show();
    }
    void TearDown() override {
        // window_ is a QPointer, so it reads null if the window has already deleted itself, and
        // deleting null does nothing.
        delete window_.data();
        context_.engine.close_all();
        platform::set_fixed_today(std::nullopt);
        platform::set_internal_failure_handler(previous_failure_);
    }

    // Adds records to the barcode database before the window opens it; fields by position.
    void store(const std::vector<std::map<int, FieldValue>>& records) {
        // A separate engine on the same file, which closes when store returns, so the window later
        // opens a file that no other engine holds.
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(barcode_database_file(scratch_.path()), "data",
                                context_.settings.database_password));
        for (const auto& fields : records) {
            std::vector<FieldValue> values;
            // Positions are 1-based and missing ones take the empty value of that field's type.
            // For example, {{1, x}} stores x in field 1 and empty values in fields 2 to
            // kBarcodeFieldCount.
            for (int p = 1; p <= kBarcodeFieldCount; ++p) {
                const auto given = fields.find(p);
                values.push_back(given != fields.end() ? given->second
                                                       : empty_value(barcode_fields()[p - 1].type));
            }
            ASSERT_TRUE(engine.add_record(values));
        }
    }

    DatabaseWindow* open_window() {
        window_ = load_database_window(context_, &main_window_);
        return window_.data();
    }

    static void process_deferred_deletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    DatabaseContext context_;
    QWidget main_window_;
    QPointer<DatabaseWindow> window_;
    platform::InternalFailureHandler previous_failure_;
};

inline std::string status_of(DatabaseWindow& window) {
    return window.controls().status_bar->part_text(0).toStdString();
}

inline std::string cell(DatabaseWindow& window, int row, int column) {
    return window.controls().list->cell_text(row, column).toStdString();
}

} // namespace database::testing
