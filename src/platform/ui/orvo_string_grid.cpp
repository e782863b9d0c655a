/*
 * Implements the string grid as a QTableView over a private table model that holds the grid's
 * counts, its fixed counts, a hash of written cells and an optional provider. The view sees only
 * the cells that are not fixed, shifted by the fixed counts, and the fixed row and column come
 * back as header data. The widget keeps widths_ per grid column and reapplies them in Relayout,
 * which also sizes the headers and places a label over the corner that shows cell (0, 0). A count
 * change first lowers the fixed counts through Refix, then resizes the model, then relays out.
 */
#include "platform/ui/orvo_string_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <stdexcept>

// The view sees the cells that are not fixed; the fixed row and column are
// its header data.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(QObject* parent) : QAbstractTableModel(parent) { }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // With 5 rows and 1 fixed row the view shows 4 rows.
        return parent.isValid() ? 0 : rows - fixed_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : cols - fixed_cols;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        // View index (row r, column c) is grid cell (c + fixed_cols, r + fixed_rows); with one
        // fixed row and column, view (0, 0) is grid (1, 1).
        return Text(index.column() + fixed_cols, index.row() + fixed_rows);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        // Horizontal section s shows row 0 of grid column s + fixed_cols, and vertical section s
        // shows column 0 of grid row s + fixed_rows; without a fixed row or column the hidden
        // header gets empty text.
        if (orientation == Qt::Horizontal) return fixed_rows > 0 ? Text(section + fixed_cols, 0) : QString();
        return fixed_cols > 0 ? Text(0, section + fixed_rows) : QString();
    }

    QString Text(int col, int row) const
    {
        // Out-of-range cells give empty text without asking the provider.
        if (col < 0 || row < 0 || col >= cols || row >= rows) return {};
        const auto it = cells.constFind(Key(col, row));
        // A written cell wins over the provider, which is asked only for cells missing from the
        // hash.
        if (it != cells.constEnd()) return *it;
        return provider ? provider(col, row) : QString();
    }

    static quint64 Key(int col, int row)
    {
        // Column goes into the high 32 bits and row into the low ones; column 2, row 3 packs to
        // 0x0000000200000003.
        return (static_cast<quint64>(static_cast<quint32>(col)) << 32) | static_cast<quint32>(row);
    }

    // Counts that keep the fixed ones; the caller lowers those first.
    void SetRows(int count)
    {
        if (count > rows) {
            // The range is in view rows; 5 to 8 rows with one fixed row inserts view rows 4 to 6.
            beginInsertRows(QModelIndex(), rows - fixed_rows, count - fixed_rows - 1);
            rows = count;
            endInsertRows();
        } else if (count < rows) {
            // 8 to 5 rows with one fixed row removes view rows 4 to 6; rows is updated before
            // DropOutside so the cleanup sees the new bound.
            beginRemoveRows(QModelIndex(), count - fixed_rows, rows - fixed_rows - 1);
            rows = count;
            // Written cells past the new bounds are erased, so growing the grid again shows empty
            // or provider text, not the old text.
            DropOutside();
            endRemoveRows();
        }
    }

    void SetCols(int count)
    {
        if (count > cols) {
            beginInsertColumns(QModelIndex(), cols - fixed_cols, count - fixed_cols - 1);
            cols = count;
            endInsertColumns();
        } else if (count < cols) {
            beginRemoveColumns(QModelIndex(), count - fixed_cols, cols - fixed_cols - 1);
            cols = count;
            DropOutside();
            endRemoveColumns();
        }
    }

    void DropOutside()
    {
        for (auto it = cells.begin(); it != cells.end();) {
            // Reverses Key: high 32 bits are the column, low 32 bits the row.
            const int col = static_cast<int>(it.key() >> 32);
            const int row = static_cast<int>(it.key() & 0xffffffffu);
            if (col >= cols || row >= rows)
                it = cells.erase(it);
            else
                ++it;
        }
    }

    void Changed(int col, int row)
    {
        // A fixed-row cell updates its horizontal header section, a fixed-column cell its vertical
        // one, any other cell its view index; the corner (0, 0) matches no branch, so SetCells
        // refreshes it through PlaceCorner.
        if (row < fixed_rows && col >= fixed_cols) {
            emit headerDataChanged(Qt::Horizontal, col - fixed_cols, col - fixed_cols);
        } else if (col < fixed_cols && row >= fixed_rows) {
            emit headerDataChanged(Qt::Vertical, row - fixed_rows, row - fixed_rows);
        } else if (row >= fixed_rows && col >= fixed_cols) {
            const QModelIndex i = index(row - fixed_rows, col - fixed_cols);
            emit dataChanged(i, i, {Qt::DisplayRole});
        }
    }

    void ChangedAll()
    {
        // Each emit is guarded because an empty range would build invalid indexes.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }

    void Refix(int fixed_cols_now, int fixed_rows_now)
    {
        // Changing the fixed counts shifts every view index, so the whole model is reset rather
        // than notified piecewise.
        beginResetModel();
        fixed_cols = fixed_cols_now;
        fixed_rows = fixed_rows_now;
        endResetModel();
    }

    // Starts as 5 by 5 with one fixed row and column, matching the five stored widths the widget
    // starts with.
    int rows = 5, cols = 5, fixed_rows = 1, fixed_cols = 1;
    QHash<quint64, QString> cells;
    TStringGrid::CellProvider provider;
};

// widths_ begins as five widths of 64, one per model column, matching the header default size set
// below.
TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), model_(new TStringGridModel(this)), widths_(5, 64), corner_(new QLabel(this))
{
    setModel(model_);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
        // A minimum of 1 lets SetColWidths give narrow widths without the header raising them.
        h->setMinimumSectionSize(1);
        h->setSectionsClickable(false);
        h->setHighlightSections(false);
        h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(24);
    // Row heights come only from the default row height; the user cannot drag them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setCornerButtonEnabled(false);
    corner_->setAutoFillBackground(true);
    corner_->setBackgroundRole(QPalette::Button);
    corner_->setIndent(3);
    // A dragged header edge maps back to its grid column so widths_ stays in step with the view;
    // the bound check keeps the write inside widths_.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const size_t col = static_cast<size_t>(section + model_->fixed_cols);
        if (col < widths_.size()) widths_[col] = size;
    });
    // Header text may be the fixed row or column, so the corner is placed again and its text
    // reread.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] { PlaceCorner(); });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Narrow columns clip their text as the framework's grids do.
    setTextElideMode(Qt::ElideNone);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    // Clicked follows the view's clicked signal, which comes from non-fixed cells; the headers
    // were made unclickable above.
    connect(this, &QTableView::clicked, this, [this] { emit Clicked(); });
    Relayout();
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const
{
    return model_->cols;
}
int TStringGrid::RowCount() const
{
    return model_->rows;
}
int TStringGrid::FixedCols() const
{
    return model_->fixed_cols;
}
int TStringGrid::FixedRows() const
{
    return model_->fixed_rows;
}

// Header visibility and sizes follow the fixed row and column.
void TStringGrid::Relayout()
{
    // A header shows only while there is a fixed row (horizontal) or fixed column (vertical).
    horizontalHeader()->setVisible(model_->fixed_rows > 0);
    verticalHeader()->setVisible(model_->fixed_cols > 0);
    // The fixed row is as tall as a default row, and the fixed column's width is its stored width,
    // since both are header sizes.
    horizontalHeader()->setFixedHeight(verticalHeader()->defaultSectionSize());
    if (model_->fixed_cols > 0) verticalHeader()->setFixedWidth(widths_[0]);
    const int fallback = horizontalHeader()->defaultSectionSize();
    for (int c = model_->fixed_cols; c < model_->cols; ++c) {
        const int w = widths_[static_cast<size_t>(c)];
        // Columns already at the default width in both widths_ and the header are skipped; any
        // other column gets its stored width.
        if (w != fallback || horizontalHeader()->sectionSize(c - model_->fixed_cols) != w)
            horizontalHeader()->resizeSection(c - model_->fixed_cols, w);
    }
    PlaceCorner();
}

void TStringGrid::PlaceCorner()
{
    // The label lies over the area where the two headers meet, inside the frame, and is shown only
    // when both headers are.
    const bool shown = model_->fixed_rows > 0 && model_->fixed_cols > 0;
    corner_->setVisible(shown);
    if (!shown) return;
    corner_->setText(model_->Text(0, 0));
    corner_->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(), horizontalHeader()->height());
    // Raised so it stays above the view's other children in that area.
    corner_->raise();
}

void TStringGrid::updateGeometries()
{
    // The base call recomputes the header geometry, so the corner is placed afterwards to match
    // the new header sizes.
    QTableView::updateGeometries();
    PlaceCorner();
}

void TStringGrid::SetColCount(int count)
{
    // Counts below 1 become 1; SetColCount(0) leaves one column.
    if (count < 1) count = 1;
    if (count == model_->cols) return;
    // Fixed columns are lowered before the model shrinks so at least one column stays unfixed;
    // with 1 fixed and count 1 the fixed count becomes 0. widths_ is resized before SetCols so
    // later indexing stays inside it.
    if (model_->fixed_cols >= count) model_->Refix(count - 1, model_->fixed_rows);
    widths_.resize(static_cast<size_t>(count), horizontalHeader()->defaultSectionSize());
    model_->SetCols(count);
    Relayout();
}

void TStringGrid::SetRowCount(int count)
{
    if (count < 1) count = 1;
    if (count == model_->rows) return;
    // Relayout is needed only when the fixed rows changed; the row count alone affects no width or
    // header size.
    const bool refix = model_->fixed_rows >= count;
    if (refix) model_->Refix(model_->fixed_cols, count - 1);
    model_->SetRows(count);
    if (refix) Relayout();
}

void TStringGrid::SetFixedCols(int count)
{
    // Only 0 or 1, since each side has a single header, and at least one column must stay unfixed.
    if (count < 0 || count > 1 || count >= model_->cols)
        throw std::out_of_range("Fixed column count must be less than column count");
    if (count == model_->fixed_cols) return;
    model_->Refix(count, model_->fixed_rows);
    Relayout();
}

void TStringGrid::SetFixedRows(int count)
{
    if (count < 0 || count > 1 || count >= model_->rows)
        throw std::out_of_range("Fixed row count must be less than row count");
    if (count == model_->fixed_rows) return;
    model_->Refix(model_->fixed_cols, count);
    Relayout();
}

QString TStringGrid::Cells(int col, int row) const
{
    return model_->Text(col, row);
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows)
        throw std::out_of_range("Grid index out of range");
    // Overwrites any earlier text; the written text then hides the provider's text for this cell.
    model_->cells.insert(TStringGridModel::Key(col, row), text);
    model_->Changed(col, row);
    // Changed does not route the corner, so it is refreshed here.
    if (col == 0 && row == 0) PlaceCorner();
}

void TStringGrid::SetCellProvider(CellProvider provider)
{
    // Written cells are dropped so the provider's texts show everywhere; a null provider leaves
    // every cell empty.
    model_->cells.clear();
    model_->provider = std::move(provider);
    model_->ChangedAll();
    PlaceCorner();
}

void TStringGrid::ClearCells()
{
    SetCellProvider(nullptr);
}

int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= model_->cols) throw std::out_of_range("Grid index out of range");
    return widths_[static_cast<size_t>(col)];
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= model_->cols) throw std::out_of_range("Grid index out of range");
    widths_[static_cast<size_t>(col)] = width;
    // A fixed column's width is the vertical header width, set in Relayout; for other columns
    // resizeSection also fires sectionResized, which writes the same width back.
    if (col < model_->fixed_cols)
        Relayout();
    else
        horizontalHeader()->resizeSection(col - model_->fixed_cols, width);
}

void TStringGrid::FitColWidth(int col, int minimum)
{
    if (col < 0 || col >= model_->cols) throw std::out_of_range("Grid index out of range");
    int width = minimum;
    if (col < model_->fixed_cols) {
        // The vertical header's size hint covers the texts of the fixed column.
        width = std::max(width, verticalHeader()->sizeHint().width());
    } else {
        const int section = col - model_->fixed_cols;
        // The header hint counts only while a fixed row shows it; without one only the cell texts
        // and the minimum decide.
        width = std::max({width, sizeHintForColumn(section),
            model_->fixed_rows > 0 ? horizontalHeader()->sectionSizeHint(section) : 0});
    }
    SetColWidths(col, width);
}

int TStringGrid::TextWidth(int col, int row, const QString& text) const
{
    const bool header = row < model_->fixed_rows || col < model_->fixed_cols;
    if (!header) {
        // The item views leave this margin on either side of a cell's text.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        return fontMetrics().horizontalAdvance(text) + 2 * margin;
    }
    // Fixed-column cells, the corner included, are measured with the vertical header's style;
    // fixed-row cells with the horizontal one's.
    QHeaderView* view = col < model_->fixed_cols ? verticalHeader() : horizontalHeader();
    QStyleOptionHeader option;
    option.initFrom(view);
    option.orientation = view->orientation();
    option.text = text;
    option.fontMetrics = view->fontMetrics();
    return view->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), view).width();
}

void TStringGrid::FitColumns(const std::vector<int>& minimum)
{
    for (int c = 0; c < model_->cols; ++c) {
        // A column past the end of minimum starts from 0.
        int width = static_cast<size_t>(c) < minimum.size() ? minimum[static_cast<size_t>(c)] : 0;
        for (int r = 0; r < model_->rows; ++r) {
            const QString text = model_->Text(c, r);
            // Empty texts are skipped, so a column with none gets exactly its minimum.
            if (!text.isEmpty()) width = std::max(width, TextWidth(c, r, text));
        }
        // Only columns whose width changes are resized.
        if (width != ColWidths(c)) SetColWidths(c, width);
    }
}

QSize TStringGrid::ContentSize() const
{
    // The frame counts on both sides; the widths include the fixed column.
    int width = 2 * frameWidth();
    for (int c = 0; c < model_->cols; ++c)
        width += widths_[static_cast<size_t>(c)];
    int height = 2 * frameWidth();
    for (int r = 0; r < model_->rows; ++r)
        height += RowHeights(r);
    return {width, height};
}

int TStringGrid::RowHeights(int row) const
{
    // The fixed row's height is the horizontal header height, set by Relayout to the default row
    // height.
    if (row < model_->fixed_rows) return horizontalHeader()->height();
    return verticalHeader()->sectionSize(row - model_->fixed_rows);
}

int TStringGrid::DefaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultColWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
    // Every stored width, custom and fixed ones included, is replaced by the new default.
    std::fill(widths_.begin(), widths_.end(), width);
    Relayout();
}

int TStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    Relayout();
}

void TStringGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

int TStringGrid::SelectionTop() const
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return 0;
    int top = chosen.first().row();
    for (const QModelIndex& i : chosen)
        top = std::min(top, i.row());
    // View rows are shifted back to grid rows; view row 2 with one fixed row gives 3.
    return top + model_->fixed_rows;
}

void TStringGrid::SetRow(int row)
{
    // Only non-fixed rows can become current.
    if (row < model_->fixed_rows || row >= model_->rows) throw std::out_of_range("Grid index out of range");
    const QModelIndex i = model_->index(row - model_->fixed_rows, 0);
    setCurrentIndex(i);
    // With row selection the Rows flag selects the whole row; otherwise NoUpdate adds nothing and
    // only the cell in the first non-fixed column is selected.
    selectionModel()->select(i,
        QItemSelectionModel::ClearAndSelect |
            (selectionBehavior() == SelectRows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}
