/*
 * Drives the query window from the main window's buttons, against database files created in the
 * scratch folder. The constructor creates those files and shows the main window. The destructor
 * deletes any query window still open and closes every engine connection, so a test that stops
 * halfway leaves nothing behind. Tests find the query window by its object name through
 * query_window().
 */
#include "main_window_fixture.h"

#include "common/open_windows.h"
#include "database/barcode_database.h"
#include "database/query_window.h"

namespace generation {
namespace {

class QueryFlowTest : public MainWindowTest {
protected:
    QueryFlowTest() {
        EXPECT_TRUE(
            database::make_delivered_files(scratch_.path(), context().settings.database_password));
        window_->show();
    }
    ~QueryFlowTest() override {
        // Deleting a null pointer does nothing, so this also works when no query window is open.
        delete query_window();
        context().engine.close_all();
    }

    database::DatabaseContext& context() { return globals().g_database; }
    static database::QueryWindow* query_window() {
        return qobject_cast<database::QueryWindow*>(common::find_open_window("QueryWindow"));
    }
};

TEST_F(QueryFlowTest, QueryButtonOpensTheQueryWindowAndItsCloseRestores) {
    c().query_database_button->click();
    database::QueryWindow* query = query_window();
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isVisible());
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_TRUE(context().engine.is_open(database::kBarcodeAlias));

    // While it is open the management refuses, and a second click restores it.
    c().manage_database_button->click();
    EXPECT_EQ(take_box_texts(), std::vector<std::string>{"请先关闭查询窗口！！"});
    query->showMinimized();
    window_->showNormal();
    c().query_database_button->click();
    EXPECT_EQ(query_window(), query);
    EXPECT_FALSE(query->isMinimized());
    EXPECT_TRUE(window_->isMinimized());

    query->controls().close_button->click();
    // Flushes the deferred deletions posted by the close, so query_window() sees the window gone
    // and the alias closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(query_window(), nullptr);
    EXPECT_FALSE(window_->isMinimized());
    EXPECT_FALSE(context().engine.is_open(database::kBarcodeAlias));
}

TEST_F(QueryFlowTest, AFailedOpenLeavesTheMainWindowAsItWas) {
    std::filesystem::remove(database::barcode_database_file(scratch_.path()));
    c().query_database_button->click();
    // The same flush here makes sure no half-built query window is still waiting to be deleted
    // when the lookup runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(query_window(), nullptr);
    EXPECT_EQ(take_box_texts(),
              std::vector<std::string>{"条码库文件打开失败或丢失，请检查或重新安装本软件！"});
    EXPECT_FALSE(window_->isMinimized());
}

} // namespace
} // namespace generation
