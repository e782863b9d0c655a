// A list of the files last used for one purpose (a set, a video), kept in the
// settings between runs and shown as a sub-menu whose items open them again.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QMenu;

class TRecentFiles : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxFiles = 8;

    // key: where the settings keep the list; menu: the sub-menu it fills.
    TRecentFiles(const QString& key, QMenu* menu, QObject* parent = nullptr);

    // The path goes first (once), the oldest beyond kMaxFiles drops out.
    void Add(const QString& path);
    QStringList Files() const { return files_; }

signals:
    void chosen(const QString& path);

private:
    void Rebuild();

    QString key_;
    QMenu* menu_;
    QStringList files_;
    std::vector<QAction*> actions_; // kMaxFiles, the unused ones hidden
};
