#include "app/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

TRecentFiles::TRecentFiles(const QString& key, QMenu* menu, QObject* parent)
    : QObject(parent), key_(key), menu_(menu)
{
    files_ = QSettings().value(key_).toStringList();
    while (files_.size() > kMaxFiles)
        files_.removeLast();
    Rebuild();
}

void TRecentFiles::Add(const QString& path)
{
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
    menu_->clear();
    int n = 0;
    for (const QString& file : files_) {
        ++n;
        QString name = QFileInfo(file).fileName();
        if (name.isEmpty()) name = file;
        // "&" would otherwise mark a shortcut letter.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu_->addAction(QStringLiteral("&%1 %2").arg(n).arg(name));
        action->setToolTip(file);
        action->setStatusTip(file);
        action->setData(file);
        connect(action, &QAction::triggered, this, [this, file] { emit chosen(file); });
    }
    menu_->menuAction()->setEnabled(!files_.isEmpty());
}
