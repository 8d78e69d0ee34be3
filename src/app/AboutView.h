// The About box: the logo, the product's name, "Version: <version>, Build:
// <build>" from a version provider, and the rights lines. 350 px wide and as
// tall as its text. It carries the application's shortcuts but no menu bar;
// Escape closes it.
#pragma once

#include "app/AppVersionProvider.h"

#include <QMainWindow>

class QLabel;

class AboutView : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int contentWidth = 350;
    static inline const QString rightsNotice =
        QStringLiteral("\u00A9 2026 The Modbus Quillon developers");

    explicit AboutView(const AppVersionProvider& version, QWidget* parent = nullptr);

    // "Version: " + version + ", Build: " + build; a missing value leaves
    // nothing after its label.
    static QString versionLine(const AppVersionProvider& version);

    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_version = nullptr;
};
