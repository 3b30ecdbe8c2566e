#pragma once

#include "printing/page_layout.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace printing {

// The nodes of the page tree, made only when the view asks for them, so that a rebuild costs
// the same for any number of pages. A run of up to kPagesPerNode pages lists its page nodes at
// the top, each holding the codes of its labels. A longer run gathers its pages by
// kPagesPerNode ("第 1 - 1000 页"), those by ten ("第 1 - 10000 页"), and so on, until no more
// than ten nodes remain at the top: each level narrows the pages by a digit. A group with a
// single node below it (the last group of a level may be that short) shows that node in its
// place, so a group never holds just one page.
class PageTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kPagesPerNode = 1000;
    static constexpr int kGroupsPerNode = 10;

    // What the tree lists: the pages of the layout with the code of every label. The layout is
    // copied; the queued codes must outlive the model.
    struct Run {
        PrintLayout layout;
        int pages = 0;
        const std::vector<std::string>* queued_codes = nullptr;
        std::string own_code;
    };
    void set_run(Run run);

    // The page of a page node; 0 for the other nodes.
    int page_of(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    enum class Kind : std::uint64_t { kGroup = 0, kPage = 1, kCode = 2 };
    // A node as its internal id holds it: a group of pages with its level (1 gathers pages,
    // 2 gathers groups of level 1, ...) and 0-based index on its level, a page, or a code of a
    // page.
    struct Node {
        Kind kind;
        int level = 0;
        std::int64_t number = 0; // group index, page number, or page number of a code
        int row = 0;             // the code's row under its page
    };
    static quintptr id_of(const Node& node);
    static Node node_of(const QModelIndex& index);
    QModelIndex index_of(const Node& node) const; // of a shown node
    // The tree before single-node groups give way: a node's parent and its row there, and the
    // node in a row of a group or page, or at the top.
    std::optional<Node> natural_parent(const Node& node) const;
    int natural_row(const Node& node) const;
    Node natural_child(const std::optional<Node>& parent, int row) const;
    int natural_row_count(const Node& node) const;
    bool gives_way(const std::optional<Node>& node) const;
    // The shown parent: the natural one, or above it past the groups that gave way.
    std::optional<Node> shown_parent(const Node& node) const;
    static std::int64_t pages_per_group(int level);
    // How many nodes of the level below a group of `level` gathers.
    static int children_per_group(int level);
    // First and last page under a group.
    std::int64_t first_page(const Node& group) const;
    std::int64_t last_page(const Node& group) const;
    QString text_of(const Node& node) const;

    Run run_;
    int levels_ = 0; // grouping levels above the page nodes
    QIcon page_icon_;
    QIcon code_icon_;
};

} // namespace printing
