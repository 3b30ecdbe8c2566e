/*
 * Presents a print run as a Qt item tree: pages are gathered into nested levels of groups, and
 * each page has one child per label that shows the label's code. No node objects are stored. Each
 * index carries a Node packed into its internal id, and parents, rows and child counts are worked
 * out from the page count and the group sizes. A group with only one child is hidden and its child
 * is shown in its place, so index, parent and index_of must skip such groups in the same way.
 * set_run fixes the number of levels and loads the icons before the tree is shown.
 */
#include "printing/label_print_page_tree_model.h"

#include "printing/label_slots.h"

#include <QApplication>
#include <QStyle>

namespace printing {
namespace {

// In the id, the kind takes the top two bits. A group keeps its level in the six bits from 56 and
// its number in the low 32. A page keeps its number in the low 32. A code keeps its page number
// from bit 31 and its row in the low 31.
constexpr int kKindShift = 62;
constexpr int kLevelShift = 56;
constexpr int kCodePageShift = 31;
constexpr std::uint64_t kLow31 = (std::uint64_t{1} << 31) - 1;
constexpr std::uint64_t kLow32 = (std::uint64_t{1} << 32) - 1;
constexpr std::uint64_t kLevelMask = 0x3F;

// Ceiling division for a positive b: divided_up(25, 10) is 3, and 0 pages give 0 nodes.
std::int64_t divided_up(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

} // namespace

void PageTreeModel::set_run(Run run) {
    beginResetModel();
    run_ = std::move(run);
    // The fewest levels of groups that leave at most ten nodes at the top.
    levels_ = 0;
    // Levels are added while the top still has more than kGroupsPerNode groups. A run of at most
    // kPagesPerNode pages keeps levels_ at 0 and lists its pages at the top.
    if (run_.pages > kPagesPerNode) {
        levels_ = 1;
        while (divided_up(run_.pages, pages_per_group(levels_)) > kGroupsPerNode)
            ++levels_;
    }
    // The style icons are looked up at the first run only and kept for later runs.
    if (page_icon_.isNull()) {
        page_icon_ = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        code_icon_ = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    }
    endResetModel();
}

// Zero means the index is not a page: it is invalid, a group or a code node. Page numbers start at
// 1.
int PageTreeModel::page_of(const QModelIndex& index) const {
    if (!index.isValid())
        return 0;
    const Node node = node_of(index);
    return node.kind == Kind::kPage ? static_cast<int>(node.number) : 0;
}

quintptr PageTreeModel::id_of(const Node& node) {
    const std::uint64_t kind = static_cast<std::uint64_t>(node.kind) << kKindShift;
    const auto number = static_cast<std::uint64_t>(node.number);
    switch (node.kind) {
    case Kind::kGroup:
        return kind | (static_cast<std::uint64_t>(node.level) << kLevelShift) | (number & kLow32);
    case Kind::kPage:
        return kind | (number & kLow32);
    default:
        return kind | ((number & kLow31) << kCodePageShift) |
               (static_cast<std::uint64_t>(node.row) & kLow31);
    }
}

// Reverses id_of. A code node gets its page number back in number and its label position in row.
PageTreeModel::Node PageTreeModel::node_of(const QModelIndex& index) {
    const std::uint64_t id = index.internalId();
    const auto kind = static_cast<Kind>(id >> kKindShift);
    switch (kind) {
    case Kind::kGroup:
        return {kind, static_cast<int>((id >> kLevelShift) & kLevelMask),
                static_cast<std::int64_t>(id & kLow32)};
    case Kind::kPage:
        return {kind, 0, static_cast<std::int64_t>(id & kLow32)};
    default:
        return {kind, 0, static_cast<std::int64_t>((id >> kCodePageShift) & kLow31),
                static_cast<int>(id & kLow31)};
    }
}

int PageTreeModel::children_per_group(int level) {
    return level == 1 ? kPagesPerNode : kGroupsPerNode;
}

// The pages under one group of a level: 1 at level 0, kPagesPerNode at level 1, and kPagesPerNode
// times kGroupsPerNode at level 2.
std::int64_t PageTreeModel::pages_per_group(int level) {
    std::int64_t pages = 1;
    for (int l = 1; l <= level; ++l)
        pages *= children_per_group(l);
    return pages;
}

// Group n of a level covers pages n·size+1 through (n+1)·size, and last_page cuts the final group
// at the run's page count. For example, group 1 at level 1 starts at page kPagesPerNode+1.
std::int64_t PageTreeModel::first_page(const Node& group) const {
    return group.number * pages_per_group(group.level) + 1;
}

std::int64_t PageTreeModel::last_page(const Node& group) const {
    return std::min<std::int64_t>(run_.pages, (group.number + 1) * pages_per_group(group.level));
}

// This is the parent in the full tree, before one-child groups are skipped. The top-level group
// has no parent, and neither does any page when there are no levels.
std::optional<PageTreeModel::Node> PageTreeModel::natural_parent(const Node& node) const {
    switch (node.kind) {
    case Kind::kCode:
        return Node{Kind::kPage, 0, node.number};
    case Kind::kPage:
        if (levels_ == 0)
            return std::nullopt;
        return Node{Kind::kGroup, 1, (node.number - 1) / kPagesPerNode};
    default:
        if (node.level == levels_)
            return std::nullopt;
        return Node{Kind::kGroup, node.level + 1, node.number / children_per_group(node.level + 1)};
    }
}

int PageTreeModel::natural_row(const Node& node) const {
    switch (node.kind) {
    case Kind::kGroup:
        return static_cast<int>(
            node.level == levels_ ? node.number : node.number % children_per_group(node.level + 1));
    case Kind::kPage:
        return static_cast<int>(levels_ == 0 ? node.number - 1 : (node.number - 1) % kPagesPerNode);
    default:
        return node.row;
    }
}

PageTreeModel::Node PageTreeModel::natural_child(const std::optional<Node>& parent, int row) const {
    if (!parent)
        return levels_ == 0 ? Node{Kind::kPage, 0, row + 1} : Node{Kind::kGroup, levels_, row};
    if (parent->kind == Kind::kPage)
        return {Kind::kCode, 0, parent->number, row};
    const std::int64_t first_child = parent->number * children_per_group(parent->level) + row;
    return parent->level == 1 ? Node{Kind::kPage, 0, first_child + 1}
                              : Node{Kind::kGroup, parent->level - 1, first_child};
}

// A group counts its pages in blocks of the level below, so the last group may have fewer
// children. A page has one child per label.
int PageTreeModel::natural_row_count(const Node& node) const {
    switch (node.kind) {
    case Kind::kGroup:
        return static_cast<int>(
            divided_up(last_page(node) - first_page(node) + 1, pages_per_group(node.level - 1)));
    case Kind::kPage:
        return page_labels(run_.layout, static_cast<int>(node.number)).count;
    default:
        return 0;
    }
}

// A group with a single child is not shown: the tree goes straight from that group's parent to its
// child.
bool PageTreeModel::gives_way(const std::optional<Node>& node) const {
    return node && node->kind == Kind::kGroup && natural_row_count(*node) == 1;
}

std::optional<PageTreeModel::Node> PageTreeModel::shown_parent(const Node& node) const {
    std::optional<Node> above = natural_parent(node);
    while (gives_way(above))
        above = natural_parent(*above);
    return above;
}

// A node that stands in for groups above it takes the row of the highest of them.
QModelIndex PageTreeModel::index_of(const Node& node) const {
    Node in_place_of = node;
    for (std::optional<Node> above = natural_parent(node); gives_way(above);
         above = natural_parent(*above))
        in_place_of = *above;
    return createIndex(natural_row(in_place_of), 0, id_of(node));
}

// The row is the one asked for, but the id names the first node below that does not give way, so
// hidden groups never get an index.
QModelIndex PageTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    const std::optional<Node> above =
        parent.isValid() ? std::optional<Node>(node_of(parent)) : std::nullopt;
    Node node = natural_child(above, row);
    while (gives_way(node))
        node = natural_child(node, 0);
    return createIndex(row, 0, id_of(node));
}

// This must agree with index(): the parent skips the same hidden groups and takes the row of the
// highest group it replaces.
QModelIndex PageTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const std::optional<Node> above = shown_parent(node_of(child));
    return above ? index_of(*above) : QModelIndex();
}

// The top rows are pages when there are no levels, else top-level groups. A run with no pages
// shows an empty tree.
int PageTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(divided_up(run_.pages, pages_per_group(levels_)));
    if (parent.column() != 0)
        return 0;
    return natural_row_count(node_of(parent));
}

int PageTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QString PageTreeModel::text_of(const Node& node) const {
    switch (node.kind) {
    case Kind::kGroup:
        return QString("第 %1 - %2 页").arg(first_page(node)).arg(last_page(node));
    case Kind::kPage:
        return QString("第 %1 页").arg(node.number);
    default: {
        // A code node shows the code of the page's first label plus its row.
        const int first = page_labels(run_.layout, static_cast<int>(node.number)).first_label;
        return QString::fromStdString(
            code_of_label(first + node.row, *run_.queued_codes, run_.own_code));
    }
    }
}

QVariant PageTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node node = node_of(index);
    if (role == Qt::DisplayRole)
        return text_of(node);
    if (role == Qt::DecorationRole)
        return node.kind == Kind::kCode ? code_icon_ : page_icon_;
    return {};
}

} // namespace printing
