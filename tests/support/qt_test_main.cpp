// GoogleTest entry point for suites that need a QApplication. Widgets are
// real; the display is Qt's offscreen platform unless the caller chose one.
#include <QApplication>
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // What the programs remember between runs (window layout, recent files,
  // folders) goes to a folder of this run, never to the user's settings.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QCoreApplication::setOrganizationName(QStringLiteral("orvo-tests"));
  return RUN_ALL_TESTS();
}
