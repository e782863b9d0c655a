// TMultiView: up to 3 x 3 panes, each a title button over a bevel into which
// an application control (a sibling of the view, on the view's parent) is
// fitted. Clicking a title makes its pane the active one; zoomed, only the
// active pane is shown, over the whole view.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

class QButtonGroup;
class QFrame;
class QToolButton;
class TMultiView;

// One pane. Its button and bevel are children of the view; the control stays
// the application's.
class TMultiViewClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QWidget* Control READ Control WRITE SetControl)
    Q_PROPERTY(float Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(bool Resize READ Resize WRITE SetResize)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)

public:
    static constexpr int ButtonHeight = 17;

    TMultiViewClient(TMultiView* view, int index);

    QString Caption() const;
    QWidget* Control() const { return FControl; }
    float Ratio() const { return FRatio; }
    bool Resize() const { return FResize; }
    bool Visible() const { return FVisible; }

    void SetCaption(const QString& caption);
    // Both re-fit the control and tell listeners.
    void SetControl(QWidget* control);
    void SetRatio(float ratio);
    // On: the pane places, shows and hides its control.
    void SetResize(bool on);
    // On runs the view's layout again; off hides the pane.
    void SetVisible(bool on);

    // Row x 10 + column.
    int Index() const { return FIndex; }
    QToolButton* Button() const { return FButton; }
    QFrame* Bevel() const { return FBevel; }
    // Where the control goes, in the view's coordinates.
    QRect ControlArea() const { return FArea; }
    bool Shown() const { return FShown; }

signals:
    void changed();

private:
    friend class TMultiView;
    void Place(int x, int y, int w, int h);
    void Show(bool shown);
    void Fit();

    TMultiView* FView;
    int FIndex;
    QToolButton* FButton;
    QFrame* FBevel;
    QPointer<QWidget> FControl;
    float FRatio = -1;
    bool FResize = false;
    bool FVisible = true;
    bool FShown = false;
    QRect FBevelRect;
    QRect FArea;
};

class TMultiView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int ActiveClient READ GetActiveClient WRITE SetActiveClient)
    Q_PROPERTY(bool Zoomed READ Zoomed WRITE SetZoomed)
    Q_PROPERTY(bool ResizeClients READ ResizeClients WRITE SetResizeClients)
    Q_PROPERTY(QColor SelectedColor MEMBER FSelectedColor)
    Q_PROPERTY(TMultiViewClient* Client11 READ Client11 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client12 READ Client12 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client13 READ Client13 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client21 READ Client21 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client22 READ Client22 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client23 READ Client23 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client31 READ Client31 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client32 READ Client32 CONSTANT)
    Q_PROPERTY(TMultiViewClient* Client33 READ Client33 CONSTANT)

public:
    using ClientData = TMultiViewClient;
    static constexpr int MaxColCount = 3;
    static constexpr int MaxRowCount = 3;

    explicit TMultiView(QWidget* parent = nullptr);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    bool Zoomed() const { return FZoomed; }
    bool ResizeClients() const { return FResizeClients; }
    QColor SelectedColor() const { return FSelectedColor; }

    // Kept within 1 ... 3; the active pane is limited to the new grid.
    void SetColCount(int count);
    void SetRowCount(int count);
    void SetZoomed(bool on);
    void SetResizeClients(bool on);

    // The first pane, row by row, whose button is down; 11 (with a warning)
    // when none is, which the exclusive buttons never allow.
    int GetActiveClient() const;
    // Presses the button of pane `active` with its column and row limited to
    // the grid; a column or row of 0 names no pane and presses nothing.
    void SetActiveClient(int active);

    // The pane row x 10 + column (11 ... 33), null for any other number.
    TMultiViewClient* Client(int index) const;
    TMultiViewClient* Client11() const { return FClients[0]; }
    TMultiViewClient* Client12() const { return FClients[1]; }
    TMultiViewClient* Client13() const { return FClients[2]; }
    TMultiViewClient* Client21() const { return FClients[3]; }
    TMultiViewClient* Client22() const { return FClients[4]; }
    TMultiViewClient* Client23() const { return FClients[5]; }
    TMultiViewClient* Client31() const { return FClients[6]; }
    TMultiViewClient* Client32() const { return FClients[7]; }
    TMultiViewClient* Client33() const { return FClients[8]; }

    // Lays the panes out for the view's size, grid and zoom.
    void ResizeFunc();
    // Repaints the view and the visible controls of its panes.
    void Invalidate();

signals:
    void layoutChanged();
    void activeChanged();
    // Before a click changes the active pane; clearing `allow` refuses it.
    void activeChanging(int newActive, bool& allow);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ButtonClick();
    // Stores a column or row count within 1 ... most and keeps the active pane on the grid.
    void SetGridCount(int& field, int count, int most);

    std::array<TMultiViewClient*, 9> FClients{};
    QButtonGroup* FGroup;
    int FColCount = 3;
    int FRowCount = 3;
    int FActive = 11;
    bool FZoomed = false;
    bool FResizeClients = false;
    QColor FSelectedColor = QColor(0, 0, 0);
};
