// The Welcome window: a first-start guide with the logo, the quick-start
// steps, a link to the user guide and the "Show on startup" checkbox, which
// writes the user default "showWelcomeOnStartup" at once (it takes effect at
// the next launch). 600 px wide and as tall as its wrapped text; Escape
// closes it.
#pragma once

#include <QMainWindow>

class QCheckBox;
class QLabel;

class Welcome : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int contentWidth = 600;

    explicit Welcome(QWidget* parent = nullptr);

    QCheckBox* showOnStartupBox() const { return m_showOnStartup; }
    // The row that holds the user guide link.
    QLabel* linkLabel() const { return m_link; }

private:
    QCheckBox* m_showOnStartup = nullptr;
    QLabel* m_link = nullptr;
};
