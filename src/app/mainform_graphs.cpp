// The error graphs' part of the window: the steps other commands take on
// them, the mouse that moves the frame and the labels that hide curves.
#include "app/mainform.h"

#include "app/error_graphs.h"
#include "app/frame_browser.h"
#include "app/graphs_panel.h"

void TFormMain::InitGraphCursor()
{
    graphs_->InitCursor();
}

void TFormMain::ResetErrorGraphs()
{
    // The graphs and their panel both take the sequence's frame count as their length.
    graphs_->Reset(Context()->frame_count());
    graphs_panel_->SetLength(static_cast<int>(Context()->frame_count()));
}

void TFormMain::FillErrorGraphs()
{
    graphs_->Fill(Context()->frames);
}

void TFormMain::UpdateErrorGraphs(int index)
{
    // An index outside the frames, such as -1 or frames.size(), is ignored.
    if (index >= 0 && static_cast<size_t>(index) < Context()->frames.size())
        graphs_->Update(index, Context()->frames[static_cast<size_t>(index)]);
}

void TFormMain::graph_glcMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int)
{
    // FrameAt maps the x to a frame; moving the browser calls DisplayFrameInfo through
    // positionChanged.
    browser_->SetPosition(graphs_->FrameAt(X));
}

void TFormMain::graph_glcMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int X, int)
{
    // Moves the frame only while the left or right button is held, so a bare hover changes
    // nothing.
    if (buttons & (Qt::LeftButton | Qt::RightButton)) browser_->SetPosition(graphs_->FrameAt(X));
}

void TFormMain::graphFP_lbClick()
{
    // Each label toggles one curve; BindPanels binds the labels in curve order, CurveFP first.
    graphs_->ToggleCurve(TErrorGraphs::CurveFP);
}
void TFormMain::graphFN_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveFN);
}
void TFormMain::graphMO_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveMO);
}
void TFormMain::graphMT_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveMT);
}
void TFormMain::graphCD_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveCD);
}
void TFormMain::graphFIT_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveFIT);
}
void TFormMain::graphFIO_lbClick()
{
    graphs_->ToggleCurve(TErrorGraphs::CurveFIO);
}
