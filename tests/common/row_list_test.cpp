#include "common/compact_rows.h"
#include "common/controls/row_list_view.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace common {
namespace {

using Cells = std::vector<std::string_view>;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, which replaces the heap, keeps its own count.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes allocated, in the heap and in separately mapped blocks.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(CompactRows, KeepsEveryCellWhateverItsLength) {
    const std::string long_text(300, 'x');        // a length of two bytes
    const std::string huge_text(3 << 20, 'y');    // longer than a block
    const std::string chinese = "产品名称￥3.50"; // UTF-8 bytes stay as given
    struct Case {
        Cells cells;
        std::array<std::string_view, 3> expected;
    };
    const std::array<Case, 6> cases{{
        /* 0*/ {{"a", "", "c"}, {"a", "", "c"}},
        /* 1*/ {{}, {"", "", ""}},                      // missing cells are empty
        /* 2*/ {{"1", "2", "3", "4"}, {"1", "2", "3"}}, // cells beyond the columns dropped
        /* 3*/ {{long_text, chinese, ""}, {long_text, chinese, ""}},
        /* 4*/ {{"", huge_text, "after"}, {"", huge_text, "after"}},
        /* 5*/ {{"z"}, {"z", "", ""}},
    }};
    CompactRows rows(3);
    for (const Case& c : cases)
        rows.append(c.cells);
    ASSERT_EQ(rows.size(), static_cast<int>(cases.size()));
    for (std::size_t row = 0; row < cases.size(); ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(rows.cell(static_cast<int>(row), column), cases[row].expected[column])
                << "row " << row << " column " << column;
    // Outside the rows and columns there is nothing.
    EXPECT_EQ(rows.cell(-1, 0), "");
    EXPECT_EQ(rows.cell(6, 0), "");
    EXPECT_EQ(rows.cell(0, 3), "");
}

TEST(CompactRows, ReplaceAndRemoveKeepTheOtherRows) {
    CompactRows rows(2);
    for (const char* code : {"111", "222", "333"})
        rows.append(Cells{code, "EAN-8"});
    rows.replace(1, Cells{"999", "UPC-A"});
    rows.replace(7, Cells{"never"});
    rows.remove(0);
    rows.remove(5);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.cell(0, 0), "999");
    EXPECT_EQ(rows.cell(0, 1), "UPC-A");
    EXPECT_EQ(rows.cell(1, 0), "333");
    rows.clear();
    EXPECT_EQ(rows.size(), 0);
    rows.append(Cells{"again"});
    EXPECT_EQ(rows.cell(0, 0), "again");
}

class RowList : public ::testing::Test {
protected:
    RowList() {
        list_.set_column_titles({"条码字符", "类型"});
        list_.set_checkable(true);
        list_.resize(230, 240);
        list_.show();
    }

    void append(int count) {
        const RowListView::HeldAppends held(list_);
        for (int i = 0; i < count; ++i) {
            const std::string code = std::to_string(6901234000000LL + i);
            list_.append_row(Cells{code, "EAN-13"}, i % 2 == 0);
        }
    }

    RowListView list_;
};

// The list holds its rows as compact bytes: no item, widget or other object per row, and
// far less memory than a row of items would take.
TEST_F(RowList, MillionRowsWithoutAnObjectPerRow) {
    const qsizetype objects_before = list_.findChildren<QObject*>().size();
    const std::size_t heap_before = heap_in_use();
    append(1000000);
    QApplication::processEvents(); // the view lays the rows out
    const double bytes_per_row = static_cast<double>(heap_in_use() - heap_before) / 1000000;
    EXPECT_LT(bytes_per_row, 150.0);
    EXPECT_EQ(list_.findChildren<QObject*>().size(), objects_before);
    ASSERT_EQ(list_.row_count(), 1000000);
    EXPECT_EQ(list_.model()->rowCount(), 1000000);
    EXPECT_EQ(list_.cell_text(999999, 0), "6901234999999");
    EXPECT_EQ(list_.cell_text(999999, 1), "EAN-13");
    EXPECT_TRUE(list_.is_checked(999998));
    EXPECT_FALSE(list_.is_checked(999999));
    list_.set_current_row(999999);
    EXPECT_EQ(list_.current_row(), 999999);
}

TEST(RowListModel, ClearGivesTheMemoryBack) {
    RowListModel model;
    model.set_column_titles({"条码字符", "类型"});
    const std::size_t heap_before = heap_in_use();
    for (int i = 0; i < 1000000; ++i) {
        const std::string code = std::to_string(6901234000000LL + i);
        model.append(Cells{code, "EAN-13"}, true);
    }
    EXPECT_GT(heap_in_use() - heap_before, 20u << 20);
    model.clear();
    EXPECT_EQ(model.row_count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    const auto kept = static_cast<double>(heap_in_use()) - static_cast<double>(heap_before);
    EXPECT_LT(kept, 64 << 10) << "bytes still held after clearing a million rows";
}

// The view keeps the layout array of its largest filling for the next one; clearing and
// filling again holds no more than the first filling did.
TEST_F(RowList, RefillingAfterClearHoldsNoMore) {
    append(1000000);
    list_.set_current_row(500000);
    QApplication::processEvents();
    list_.clear_rows();
    QApplication::processEvents();
    EXPECT_EQ(list_.row_count(), 0);
    EXPECT_EQ(list_.model()->rowCount(), 0);
    EXPECT_EQ(list_.current_row(), -1);
    const std::size_t heap_cleared = heap_in_use();
    append(1000000);
    list_.set_current_row(500000);
    QApplication::processEvents();
    list_.clear_rows();
    QApplication::processEvents();
    const auto grown = static_cast<double>(heap_in_use()) - static_cast<double>(heap_cleared);
    EXPECT_LT(grown, 1 << 20) << "bytes more after the second filling";
}

// Rows gathered while appends are held reach the view in growing batches; the handlers see
// every row at once.
TEST_F(RowList, HeldAppendsReachTheViewInGrowingBatches) {
    int inserted = 0;
    QObject::connect(list_.model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    {
        const RowListView::HeldAppends held(list_);
        for (int i = 0; i < RowListModel::kFirstBatch - 1; ++i)
            list_.append_row(Cells{"1", "EAN-8"});
        EXPECT_EQ(list_.row_count(), RowListModel::kFirstBatch - 1);
        EXPECT_EQ(list_.model()->rowCount(), 0);
        list_.append_row(Cells{"1", "EAN-8"});
        EXPECT_EQ(list_.model()->rowCount(), RowListModel::kFirstBatch);
        for (int i = 0; i < 10000 - RowListModel::kFirstBatch; ++i)
            list_.append_row(Cells{"1", "EAN-8"});
    }
    EXPECT_EQ(list_.model()->rowCount(), 10000);
    // Each batch is as long as the rows shown before it.
    EXPECT_LT(inserted, 16);
    inserted = 0;
    list_.append_row(Cells{"2", "EAN-8"}); // not held: at once
    EXPECT_EQ(list_.model()->rowCount(), 10001);
    EXPECT_EQ(inserted, 1);
}

TEST_F(RowList, CheckBoxesCurrentRowAndColumns) {
    append(3);
    QAbstractItemModel* model = list_.model();
    EXPECT_EQ(list_.column_count(), 2);
    EXPECT_EQ(list_.column_title(1), "类型");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "条码字符");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::DisplayRole).toString(), "6901234000001");

    // The user's click on a check box goes through the model.
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(list_.is_checked(1));
    EXPECT_FALSE(model->setData(model->index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    list_.set_checked(1, false);
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole), Qt::Unchecked);

    // A list without check boxes shows none.
    list_.set_checkable(false);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::CheckStateRole).isValid());

    // Current row: the selected current row only.
    EXPECT_EQ(list_.current_row(), -1);
    list_.set_current_row(2);
    EXPECT_EQ(list_.current_row(), 2);
    list_.selectionModel()->clearSelection();
    EXPECT_EQ(list_.current_row(), -1);
    list_.set_current_row(1);
    list_.set_current_row(-1);
    EXPECT_EQ(list_.current_row(), -1);
    list_.set_current_row(3);
    EXPECT_EQ(list_.current_row(), -1);

    // Removing the current row leaves the rows after it in order.
    list_.remove_row(0);
    EXPECT_EQ(list_.row_count(), 2);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(list_.cell_text(0, 0), "6901234000001");
    EXPECT_TRUE(list_.is_checked(1));
    EXPECT_EQ(list_.cell_text(5, 0), "");
}

} // namespace
} // namespace common
