// What the window's long lists (the events, the differences of two trackers)
// share: a group box with a menu of kinds to show, filters, an ID search, a
// table over a model (no widget per row), a line counting what is shown, and
// a text in the list's place while there is nothing to list. A panel
// squeezed to its title and filters shows no part of its list.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <initializer_list>
#include <span>
#include <vector>

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

// A kind of the list, as its menu shows it.
struct TListKind {
    const char* name; // the action's object name
    const char* caption;
    const char* tip; // may be null
    QColor colour; // its swatch
};

class TFilteredList : public QGroupBox {
    Q_OBJECT

public:
    QTableView* View() const { return view_; }

    QToolButton* kinds_tb;
    QLineEdit* search_ed;
    QLabel* count_lbl;

protected:
    // prefix names the controls: "events" gives events_kinds_tb,
    // events_search_ed, events_count_lbl, events_view, events_empty_lbl.
    TFilteredList(const QString& title, const QString& prefix, QWidget* parent);

    // The kinds' menu, each kind shown at first; a toggle runs ApplyFilter.
    std::vector<QAction*> AddKinds(std::span<const TListKind> kinds, const QString& tip);
    // The search box's texts; its edits run ApplyFilter.
    void SetSearch(const QString& placeholder, const QString& tip);
    // The table over model, and the layout: the kinds, then `filters`, then
    // the search box on one line over the list and the count. Before the
    // columns' widths: a model set later would reset them.
    void Build(QAbstractItemModel* model, std::initializer_list<QWidget*> filters);
    // Whether there is a list to show; `why` takes its place when there is none.
    void SetListed(bool listed, const QString& why);
    bool Listed() const { return listed_; }
    // Applies the filters to the model and counts what is shown.
    virtual void ApplyFilter() = 0;

    void resizeEvent(QResizeEvent* event) override;

    QTableView* view_;
    QLabel* empty_lbl_;

private:
    void UpdateShown();

    QString prefix_;
    bool listed_ = false;
};
