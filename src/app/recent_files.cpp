/*
 * Keeps a recent-file list in QSettings under one key and mirrors it in a fixed set of menu
 * actions. Add moves a path to the front and saves the list, and Rebuild relabels the actions. A
 * triggered action emits chosen with the path held in its data.
 */
#include "app/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

TRecentFiles::TRecentFiles(const QString& key, QMenu* menu, QObject* parent)
    : QObject(parent), key_(key), menu_(menu)
{
    // The items are made once and only relabelled: an item may be the one
    // whose file is being opened when the list changes.
    for (int n = 0; n < kMaxFiles; ++n) {
        QAction* action = menu_->addAction(QString());
        connect(
            action, &QAction::triggered, this, [this, action] { emit chosen(action->data().toString()); });
        actions_.push_back(action);
    }
    files_ = QSettings().value(key_).toStringList();
    // A stored list longer than kMaxFiles is cut down to its first, newest entries.
    while (files_.size() > kMaxFiles)
        files_.removeLast();
    Rebuild();
}

void TRecentFiles::Add(const QString& path)
{
    // Absolute paths let removeAll find the same file whether it was given as a relative or an
    // absolute path, so it appears only once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kMaxFiles)
        files_.removeLast();
    QSettings().setValue(key_, files_);
    Rebuild();
}

void TRecentFiles::Rebuild()
{
    for (int n = 0; n < kMaxFiles; ++n) {
        QAction* action = actions_[static_cast<size_t>(n)];
        const bool used = n < files_.size();
        action->setVisible(used);
        if (!used) continue;
        const QString file = files_[n];
        QString name = QFileInfo(file).fileName();
        if (name.isEmpty()) name = file;
        // "&" would otherwise mark a shortcut letter.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number is the mnemonic, so the third item reads "&3 name".
        action->setText(QStringLiteral("&%1 %2").arg(n + 1).arg(name));
        action->setToolTip(file);
        action->setStatusTip(file);
        action->setData(file);
    }
    // The sub-menu is greyed out while the list is empty.
    menu_->menuAction()->setEnabled(!files_.isEmpty());
}
