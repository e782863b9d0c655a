#include "app/application.h"

TOrvoApplication::TOrvoApplication(TUiServices& ui, const QString& history_file, TAVFile* video_file)
    : compression_chooser(ui)
{
    AVIFile.SetCompressionChooser(&compression_chooser);
    FormMain = std::make_unique<TFormMain>(ui, video_file ? *video_file : AVIFile);
    FormMain->SetHelpFile(QStringLiteral("ORVO_EVALUATOR.HLP"));
    frm_History = std::make_unique<Tfrm_History>(history_file);
    Add_frm = std::make_unique<TAdd_frm>(*FormMain, ui);
    FormMain->SetHistoryForm(frm_History.get());
    FormMain->SetAddForm(Add_frm.get());
}

TOrvoApplication::~TOrvoApplication()
{
    // The main window keeps pointers to the dialogs: it goes first. The video
    // file, declared before the forms, goes after them.
    FormMain.reset();
}
