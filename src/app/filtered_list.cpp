/*
 * A group box for filterable table panels. The constructor makes the kinds button, search field,
 * count label, table and empty-list label, naming each after `prefix`. A subclass then calls
 * AddKinds and SetSearch, then Build to lay them out and set its model, then SetListed. Each
 * toggled kind or change of search text calls the virtual ApplyFilter, and UpdateShown chooses
 * between the table and the empty label.
 */
#include "app/filtered_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TFilteredList::TFilteredList(const QString& title, const QString& prefix, QWidget* parent)
    : QGroupBox(title, parent), prefix_(prefix)
{
    kinds_tb = new QToolButton(this);
    kinds_tb->setObjectName(prefix + QStringLiteral("_kinds_tb"));
    kinds_tb->setText(QStringLiteral("Kinds"));
    kinds_tb->setPopupMode(QToolButton::InstantPopup);
    search_ed = new QLineEdit(this);
    search_ed->setObjectName(prefix + QStringLiteral("_search_ed"));
    search_ed->setClearButtonEnabled(true);
    search_ed->setMinimumWidth(search_ed->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 30);
    // The lambda calls ApplyFilter through `this`, so the subclass's override runs.
    connect(search_ed, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    count_lbl = new QLabel(this);
    count_lbl->setObjectName(prefix + QStringLiteral("_count_lbl"));

    view_ = new QTableView(this);
    view_->setObjectName(prefix + QStringLiteral("_view"));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font's height plus 4 px.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setStretchLastSection(true);
    empty_lbl_ = new QLabel(this);
    empty_lbl_->setObjectName(prefix + QStringLiteral("_empty_lbl"));
    empty_lbl_->setWordWrap(true);
    empty_lbl_->setAlignment(Qt::AlignCenter);
}

// Each kind becomes a checkable action, checked at first so every kind is shown, with a 10 by 10
// swatch of its colour. The actions are returned in the order of `kinds`, and toggling any of them
// refilters.
std::vector<QAction*> TFilteredList::AddKinds(std::span<const TListKind> kinds, const QString& tip)
{
    kinds_tb->setToolTip(tip);
    auto* menu = new QMenu(kinds_tb);
    std::vector<QAction*> actions;
    for (const TListKind& kind : kinds) {
        QAction* a = menu->addAction(QLatin1String(kind.caption));
        a->setObjectName(QLatin1String(kind.name));
        a->setCheckable(true);
        a->setChecked(true);
        // The tip is optional; a null tip leaves the action without one.
        if (kind.tip) a->setToolTip(QLatin1String(kind.tip));
        QPixmap swatch(10, 10);
        swatch.fill(kind.colour);
        a->setIcon(QIcon(swatch));
        connect(a, &QAction::toggled, this, [this] { ApplyFilter(); });
        actions.push_back(a);
    }
    menu->setToolTipsVisible(true);
    kinds_tb->setMenu(menu);
    return actions;
}

void TFilteredList::SetSearch(const QString& placeholder, const QString& tip)
{
    search_ed->setPlaceholderText(placeholder);
    search_ed->setToolTip(tip);
}

// The table and the empty label both take stretch 1, and UpdateShown keeps at most one of them
// visible. Extra filters get the button's fixed 20 px height, and the search field takes the rest
// of the bar.
void TFilteredList::Build(QAbstractItemModel* model, std::initializer_list<QWidget*> filters)
{
    view_->setModel(model);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addWidget(kinds_tb);
    kinds_tb->setFixedHeight(20);
    for (QWidget* w : filters) {
        bar->addWidget(w);
        w->setFixedHeight(20);
    }
    bar->addWidget(search_ed, 1);
    search_ed->setFixedHeight(20);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    layout->addWidget(empty_lbl_, 1);
    layout->addWidget(count_lbl);
}

// The flag and text are set before ApplyFilter and UpdateShown, which both read `listed_`.
void TFilteredList::SetListed(bool listed, const QString& why)
{
    listed_ = listed;
    empty_lbl_->setText(why);
    ApplyFilter();
    UpdateShown();
}

void TFilteredList::UpdateShown()
{
    // A visible box under 90 px high hides the table, empty label and count together. A hidden box
    // counts as having room, so the right widget shows when the box appears.
    const bool room = height() >= 90 || !isVisible();
    view_->setVisible(listed_ && room);
    empty_lbl_->setVisible(!listed_ && room);
    count_lbl->setVisible(room);
}

// Each resize checks the room again.
void TFilteredList::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    UpdateShown();
}
