#include "platform/ui/orvo_scripted_ui_services.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* KindName(TScriptedUiServices::Kind kind)
{
    switch (kind) {
    case TScriptedUiServices::Kind::Open:
        return "open";
    case TScriptedUiServices::Kind::Save:
        return "save";
    case TScriptedUiServices::Kind::Folder:
        return "folder";
    case TScriptedUiServices::Kind::Text:
        return "text";
    case TScriptedUiServices::Kind::Choice:
        return "choice";
    case TScriptedUiServices::Kind::Compression:
        return "compression";
    case TScriptedUiServices::Kind::AudioCompression:
        return "audio compression";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace

void TScriptedUiServices::OpenAnswer(const QString& file, int filter_index)
{
    // A confirmed answer carrying the file name and the filter index to report.
    answers_.push_back({Kind::Open, true, file, filter_index, {}});
}

void TScriptedUiServices::SaveAnswer(const QString& file, int filter_index)
{
    answers_.push_back({Kind::Save, true, file, filter_index, {}});
}

void TScriptedUiServices::FolderAnswer(const QString& folder)
{
    // The filter index is unused for folders.
    answers_.push_back({Kind::Folder, true, folder, 1, {}});
}

void TScriptedUiServices::TextAnswer(const QString& text)
{
    answers_.push_back({Kind::Text, true, text, 1, {}});
}

void TScriptedUiServices::ChoiceAnswer(const QString& choice)
{
    answers_.push_back({Kind::Choice, true, choice, 1, {}});
}

void TScriptedUiServices::CompressionAnswer(
    const QString& fourcc, int key_frame_every, int kilobytes_per_second, int quality)
{
    // The four-character code goes in text and is matched case-insensitively against the encoders
    // offered.
    Answer answer{Kind::Compression, true, fourcc, 1, {}};
    answer.compression.quality = quality;
    answer.compression.key_frame_every = key_frame_every;
    answer.compression.kilobytes_per_second = kilobytes_per_second;
    answers_.push_back(answer);
}

void TScriptedUiServices::AudioCompressionAnswer(const QString& name, const QString& attributes)
{
    Answer answer{Kind::AudioCompression, true, name, 1, {}};
    // Empty attributes match any entry with the name; the first such entry is then taken.
    answer.attributes = attributes;
    answers_.push_back(answer);
}

void TScriptedUiServices::Cancel(Kind kind)
{
    // A cancel still uses up one answer of its kind, and the question it answers returns false.
    answers_.push_back({kind, false, QString(), 1, {}});
}

void TScriptedUiServices::SetFailureHandler(std::function<void(const QString&)> handler)
{
    // With a handler set, Fail returns, and the asking method returns its cancel value, so a test
    // can gather failures instead of aborting.
    failure_ = std::move(handler);
}

QStringList TScriptedUiServices::Messages() const
{
    QStringList out;
    for (const Request& r : requests_)
        if (r.what == QLatin1String("message")) out << r.text;
    return out;
}

QStringList TScriptedUiServices::Questions() const
{
    QStringList out;
    for (const Request& r : requests_)
        if (r.what == QLatin1String("choice")) out << r.text;
    return out;
}

QStringList TScriptedUiServices::Exceptions() const
{
    QStringList out;
    for (const Request& r : requests_)
        if (r.what == QLatin1String("exception")) out << r.text;
    return out;
}

std::optional<TScriptedUiServices::Answer> TScriptedUiServices::Take(Kind kind, const QString& question)
{
    // Both an empty queue and a mismatched kind fail, and nothing is popped. Example: "unscripted
    // save question: Report (next answer is for a open question)".
    if (answers_.empty() || answers_.front().kind != kind) {
        const QString why =
            QStringLiteral("unscripted %1 question: %2%3")
                .arg(QLatin1String(KindName(kind)), question,
                    answers_.empty() ? QString()
                                     : QStringLiteral(" (next answer is for a %1 question)")
                                           .arg(QLatin1String(KindName(answers_.front().kind))));
        Fail(why);
        return std::nullopt;
    }
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void TScriptedUiServices::Fail(const QString& why)
{
    if (failure_) {
        failure_(why);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::abort();
    }
}

bool TScriptedUiServices::AnswerFile(
    Kind kind, const QString& title, const QString& filter, int* filter_index, QString* file)
{
    // The filter index is logged as text, 0 when no pointer is passed.
    requests_.push_back(
        {QLatin1String(KindName(kind)), title, filter, QString::number(filter_index ? *filter_index : 0)});
    const std::optional<Answer> answer = Take(kind, title);
    if (!answer || !answer->confirmed) return false;
    *file = answer->text;
    // The scripted filter index is reported only when the caller passed a pointer.
    if (filter_index) *filter_index = answer->filter_index;
    return true;
}

bool TScriptedUiServices::OpenFile(
    const QString& title, const QString& filter, int* filter_index, QString* file)
{
    return AnswerFile(Kind::Open, title, filter, filter_index, file);
}

bool TScriptedUiServices::SaveFile(
    const QString& title, const QString& filter, int* filter_index, QString* file)
{
    return AnswerFile(Kind::Save, title, filter, filter_index, file);
}

bool TScriptedUiServices::ChooseFolder(const QString& title, QString* folder)
{
    requests_.push_back({QStringLiteral("folder"), title, QString(), *folder});
    const std::optional<Answer> answer = Take(Kind::Folder, title);
    if (!answer || !answer->confirmed) return false;
    *folder = answer->text;
    return true;
}

bool TScriptedUiServices::InputQuery(const QString& caption, const QString& prompt, QString* value)
{
    requests_.push_back({QStringLiteral("text"), caption, prompt, *value});
    const std::optional<Answer> answer = Take(Kind::Text, caption);
    if (!answer || !answer->confirmed) return false;
    *value = answer->text;
    return true;
}

void TScriptedUiServices::ShowMessage(const QString& caption, const QString& text)
{
    requests_.push_back({QStringLiteral("message"), caption, text, QString()});
}

int TScriptedUiServices::Choose(const QString& caption, const QString& text, const QStringList& choices)
{
    requests_.push_back({QStringLiteral("choice"), caption, text, choices.join(QLatin1Char('|'))});
    const std::optional<Answer> answer = Take(Kind::Choice, caption);
    // A scripted cancel returns -1, as a box closed without a choice does.
    if (!answer || !answer->confirmed) return -1;
    const qsizetype found = choices.indexOf(answer->text);
    // When the failure handler returns, -1 goes back, the same as a cancel.
    if (found < 0)
        Fail(QStringLiteral("scripted choice \"%1\" is not offered (%2)")
                 .arg(answer->text, choices.join(QLatin1Char('|'))));
    return static_cast<int>(found);
}

void TScriptedUiServices::ShowException(const QString& message)
{
    requests_.push_back({QStringLiteral("exception"), QString(), message, QString()});
}

bool TScriptedUiServices::ChooseVideoCompression(const QList<TVideoEncoderEntry>& encoders,
    bool choose_key_frames, bool choose_data_rate, TVideoCompressionChoice* choice)
{
    QStringList tags;
    for (const TVideoEncoderEntry& e : encoders)
        tags << e.fourcc;
    requests_.push_back({QStringLiteral("compression"), QString(), tags.join(QLatin1Char(',')), QString()});
    const std::optional<Answer> answer = Take(Kind::Compression, QStringLiteral("video compression"));
    if (!answer || !answer->confirmed) return false;
    qsizetype found = -1;
    // The first encoder whose code matches, ignoring case, is taken.
    for (qsizetype i = 0; i < tags.size() && found < 0; ++i)
        if (tags[i].compare(answer->text, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0) {
        Fail(QStringLiteral("scripted encoder \"%1\" is not offered (%2)")
                 .arg(answer->text, tags.join(QLatin1Char(','))));
        return false;
    }
    choice->encoder = static_cast<int>(found);
    choice->quality = answer->compression.quality;
    // Quality is always copied; key frames and data rate only when the dialog would ask for them.
    if (choose_key_frames) choice->key_frame_every = answer->compression.key_frame_every;
    if (choose_data_rate) choice->kilobytes_per_second = answer->compression.kilobytes_per_second;
    return true;
}

bool TScriptedUiServices::ChooseAudioCompression(const QList<TAudioFormatEntry>& formats, int* choice)
{
    QStringList offered;
    for (const TAudioFormatEntry& f : formats)
        offered << QStringLiteral("%1: %2").arg(f.name, f.attributes);
    // Each entry is logged as "name: attributes", one per line, with the initial choice.
    requests_.push_back({QStringLiteral("audio compression"), QString(), offered.join(QLatin1Char('\n')),
        QString::number(*choice)});
    const std::optional<Answer> answer = Take(Kind::AudioCompression, QStringLiteral("audio compression"));
    if (!answer || !answer->confirmed) return false;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        // The first entry whose name matches, ignoring case, and whose attributes match exactly
        // when given. For example, "mp3" with empty attributes picks the first MP3 entry.
        if (formats[i].name.compare(answer->text, Qt::CaseInsensitive) == 0 &&
            (answer->attributes.isEmpty() || formats[i].attributes == answer->attributes)) {
            *choice = static_cast<int>(i);
            return true;
        }
    }
    Fail(QStringLiteral("scripted audio format \"%1\" %2 is not offered (%3)")
             .arg(answer->text, answer->attributes, offered.join(QStringLiteral("; "))));
    return false;
}
