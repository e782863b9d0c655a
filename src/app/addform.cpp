/*
 * Builds the fixed-layout "Add objects" dialog and reads one chosen file into the target set. Load
 * asks the host window for a file, then AddFile picks the reader from the combo box and asks for
 * an event type only when the file needs one. It then either reads into a fresh set whose parts
 * replace the target's, or adds to the target directly. The host is told in a set order:
 * ShowLoading before reading, ReplacingSet before the target changes, and FileAdded after success.
 * target_set must be set before the dialog is shown.
 */
#include "app/addform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>
#include <string>

#include "app/busy_cursor.h"
#include "app/numbers_ui.h"
#include "events/orvo_event_add.h"
#include "events/orvo_event_dataset.h"
#include "session/orvo_set_files.h"
#include "platform/ui/orvo_handler.h"
#include "platform/ui/orvo_ui_services.h"

namespace {

// Makes a read-only, frameless, unfocusable text that reads as a label of several lines; without
// wrapping, each given string becomes exactly one line.
QPlainTextEdit* MakeNote(QWidget* parent, const char* name, const QStringList& lines)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->viewport()->setAutoFillBackground(false);
    QPalette pal = memo->palette();
    // The text area takes the dialog's window colour instead of the edit colour, so it blends into
    // the group box.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    memo->setPalette(pal);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    return memo;
}

} // namespace

// The flags give a fixed-size dialog with only a title and a close button; every child is placed
// at absolute coordinates inside the 492x329 size set below.
TAdd_frm::TAdd_frm(TAddHost& host, TUiServices& ui, QWidget* parent)
    : QDialog(parent,
          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      ui_(ui)
{
    setObjectName(QStringLiteral("Add_frm"));
    setWindowTitle(QStringLiteral("Add objects"));
    setWindowModality(Qt::ApplicationModal);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(492, 329);

    offset_gb = new QGroupBox(QStringLiteral("Offset of object IDs"), this);
    offset_gb->setObjectName(QStringLiteral("offset_gb"));
    offset_gb->setGeometry(8, 8, 476, 84);
    offset_ed = new QLineEdit(QStringLiteral("0"), offset_gb);
    offset_ed->setObjectName(QStringLiteral("offset_ed"));
    offset_ed->setGeometry(12, 28, 121, 21);
    offset_mm = MakeNote(offset_gb, "offset_mm",
        {QStringLiteral("When more object sources containing "),
            QStringLiteral("different objects with same ID are joined, "),
            QStringLiteral("each objects ID from loaded set might be "),
            QStringLiteral("increased by the offset. ")});
    offset_mm->setGeometry(160, 16, 308, 62);

    interpolation_gb = new QGroupBox(QStringLiteral("Interpolation"), this);
    interpolation_gb->setObjectName(QStringLiteral("interpolation_gb"));
    interpolation_gb->setGeometry(8, 100, 476, 72);
    interpolate_chb = new QCheckBox(QStringLiteral("Process interpolation"), interpolation_gb);
    interpolate_chb->setObjectName(QStringLiteral("interpolate_chb"));
    interpolate_chb->setGeometry(12, 28, 146, 17);
    interpolation_mm = MakeNote(interpolation_gb, "interpolation_mm",
        {QStringLiteral("When loading new object source, the "),
            QStringLiteral("object parameters might be interpolated to "), QStringLiteral("each frame.")});
    interpolation_mm->setGeometry(160, 16, 308, 50);

    load_gb = new QGroupBox(QStringLiteral("Load and Add objects"), this);
    load_gb->setObjectName(QStringLiteral("load_gb"));
    load_gb->setGeometry(8, 180, 476, 100);
    load_bt = new QPushButton(QStringLiteral("Load"), load_gb);
    load_bt->setObjectName(QStringLiteral("load_bt"));
    load_bt->setGeometry(12, 26, 75, 25);
    // Enter in the dialog triggers Load.
    load_bt->setDefault(true);
    load_mm = MakeNote(load_gb, "load_mm",
        {QStringLiteral("Load data from source file, shift IDs by "),
            QStringLiteral("offset, interpolate each object separately "),
            QStringLiteral("and add the set into main set.")});
    load_mm->setGeometry(160, 16, 308, 50);
    // Automatic reads every file the way its content says; a white-space-
    // separated file that could be either text or MOTChallenge is read as
    // the user picks here.
    format_lbl = new QLabel(QStringLiteral("Read as:"), load_gb);
    format_lbl->setObjectName(QStringLiteral("format_lbl"));
    format_lbl->setGeometry(12, 68, 60, 21);
    format_cb = new QComboBox(load_gb);
    format_cb->setObjectName(QStringLiteral("format_cb"));
    // Each item carries its orvoFileFormat as int data, which AddFile casts back, so the text and
    // order of items do not matter to the reading.
    format_cb->addItem(QStringLiteral("Automatic"), static_cast<int>(orvoFileFormat::automatic));
    format_cb->addItem(QStringLiteral("Text event file"), static_cast<int>(orvoFileFormat::text));
    format_cb->addItem(QStringLiteral("XML event file"), static_cast<int>(orvoFileFormat::xml));
    format_cb->addItem(QStringLiteral("MOTChallenge"), static_cast<int>(orvoFileFormat::mot));
    format_cb->setGeometry(76, 66, 140, 23);
    format_lbl->setBuddy(format_cb);

    cancel_bt = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_bt->setObjectName(QStringLiteral("cancel_bt"));
    cancel_bt->setGeometry(409, 292, 75, 25);
    // Cancel does not take over Enter when it has focus, so Enter stays with Load.
    cancel_bt->setAutoDefault(false);

    ConnectHandler(load_bt, &QPushButton::clicked, this, ui_, [this] { load_btClick(); });
    ConnectHandler(cancel_bt, &QPushButton::clicked, this, ui_, [this] { cancel_btClick(); });
}

// Returns Accepted after a Load that added the file, Rejected after Cancel or closing the window.
int TAdd_frm::ShowModal()
{
    return exec();
}

void TAdd_frm::load_btClick()
{
    if (!target_set) throw std::logic_error("The dialog was shown without a set to add to.");
    QString file = start_folder;
    int filter_index = 1;
    // When OpenFile returns false, nothing is read and the dialog stays open.
    if (!ui_.OpenFile(file_title, file_filter, &filter_index, &file)) return;
    // A type that is no integer throws before anything is read.
    AddFile(file, std::nullopt);
    // Only reached when AddFile did not throw.
    accept();
}

void TAdd_frm::AddFile(const QString& file, std::optional<int32_t> type)
{
    if (!target_set) throw std::logic_error("The dialog was shown without a set to add to.");
    const std::string path = file.toStdString();
    const auto reader = static_cast<orvoFileFormat>(format_cb->currentData().toInt());
    const bool automatic = reader == orvoFileFormat::automatic;
    // XML is used when picked, or under Automatic when the name says so.
    const bool xml = reader == orvoFileFormat::xml || (automatic && orvo_event_set_is_xml_name(path));
    // A KITTI or BDD100K box's event type is its class's index: nothing to ask.
    orvoDatasetFormat format{};
    // Dataset detection runs only under Automatic and for non-XML names; it fills format for
    // add_dataset.
    const bool dataset = automatic && !xml && orvo_dataset_format_of_file(path, &format);
    // Only a text or MOTChallenge read needs a type. For example, a forced MOTChallenge reading
    // asks here, while Automatic with an XML name does not.
    if (!type && !xml && !dataset) type = host_.AskEventType();
    orvoAddOptions options;
    // *type is always set here, since every case that reaches it passed the question above.
    options.type = xml || dataset ? -1 : *type;
    options.format = reader;
    // A field that is no integer gives offset 0.
    options.offset = StrToIntDef(offset_ed->text(), 0);
    options.interpolate = interpolate_chb->isChecked();
    host_.ShowLoading();
    std::string why;
    orvoWarnings warnings;
    {
        BusyCursor busy;
        // A file that cannot be read or interpolated adds nothing: the reason,
        // which names the file, goes to the error box and the dialog stays
        // open for another try.
        if (replace_set) {
            // Read in full before the set is touched.
            orvoEventSet fresh;
            // The fresh set keeps the target's default type, so it reads as the target would.
            fresh.default_type = target_set->default_type;
            orvoSetFiles fresh_files;
            const int added = dataset
                ? fresh_files.add_dataset(&fresh, path, format, options, &why, &warnings)
                : fresh_files.add(&fresh, path, options, &why, &warnings);
            // The fresh set is local, so a failed read leaves the target and its record untouched.
            if (added != 1) throw std::runtime_error(why);
            // Called only after a full read and before the move, so the host drops what points
            // into the old events.
            host_.ReplacingSet(target_set);
            // Only events, frames and types are replaced; the target's other fields stay as they
            // were.
            target_set->events = std::move(fresh.events);
            target_set->frames = std::move(fresh.frames);
            target_set->types = std::move(fresh.types);
            // The record is replaced too, so it lists only the new file.
            if (target_files) *target_files = std::move(fresh_files);
        } else {
            int added = 0;
            if (dataset) {
                // add_dataset is an orvoSetFiles member; without a kept record, a throwaway one is
                // used and discarded.
                orvoSetFiles unrecorded;
                added = (target_files ? target_files : &unrecorded)
                            ->add_dataset(target_set, path, format, options, &why, &warnings);
            } else {
                added = target_files ? target_files->add(target_set, path, options, &why, &warnings)
                                     : orvo_event_set_add_file(target_set, path, options, &why, &warnings);
            }
            if (added != 1) throw std::runtime_error(why);
        }
    }
    // Runs after the busy cursor's scope ends and only when the file was added.
    host_.FileAdded(file, warnings);
}

void TAdd_frm::cancel_btClick()
{
    reject();
}
