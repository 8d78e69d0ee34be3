/*
 * Lays out the Welcome window top to bottom in one column inside a content widget: the logo, a
 * centred title and thanks, the numbered quick-start steps, a user guide link and the startup
 * checkbox. The explicit spacings group these blocks. At the end the content is given its fixed
 * width and Escape is made to close the window. The checkbox reads and writes the application's
 * startup preference directly, so the window keeps no state of its own.
 */
#include "app/Welcome.h"

#include "app/AppLinks.h"
#include "app/InfoLayout.h"
#include "app/LogoLabel.h"
#include "app/ModbusQuillonApp.h"
#include "widgets/PlainLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

Welcome::Welcome(QWidget* parent)
    : QMainWindow(parent) {
    // All rows go into this widget, which InfoLayout::setFixedWidthContent later installs in the
    // window at contentWidth.
    auto* content = new QWidget(this);
    QVBoxLayout* rows = InfoLayout::column(content, QStringLiteral("Welcome"), InfoLayout::margin);

    rows->addWidget(new LogoLabel(InfoLayout::logoSize, content));

    rows->addSpacing(20);
    QLabel* welcome = PlainLabel::wrapped(QStringLiteral("Welcome"), content, TextStyle::title);
    welcome->setAlignment(Qt::AlignHCenter);
    rows->addWidget(welcome);

    rows->addSpacing(5);
    // std::nullopt keeps the default text style and applies only the bold emphasis.
    QLabel* thanks =
        PlainLabel::wrapped(QStringLiteral("Thank you for downloading Modbus Quillon for Linux."),
                            content, std::nullopt, PlainLabel::Emphasis::bold);
    thanks->setAlignment(Qt::AlignHCenter);
    rows->addWidget(thanks);

    rows->addSpacing(20);
    rows->addWidget(PlainLabel::wrapped(QStringLiteral("Quick start"), content, TextStyle::title3));

    rows->addWidget(
        PlainLabel::wrapped(QStringLiteral("Using the Settings menu, add a new Device, a new "
                                           "Request and a new Write Request Panel as outlined in "
                                           "the steps below:"),
                            content));
    rows->addSpacing(5);
    rows->addWidget(PlainLabel::wrapped(QStringLiteral("1. Add a new Modbus TCP Device"), content));
    rows->addWidget(PlainLabel::wrapped(
        QStringLiteral(
            "2. Add a new Write Request supported by your Device.  e.g. Write Single Coil"),
        content));
    rows->addWidget(PlainLabel::wrapped(
        QStringLiteral("3. Create a new Write Request Panel and add your Write Request"), content));
    rows->addSpacing(5);
    rows->addWidget(
        PlainLabel::wrapped(QStringLiteral("4. Using menu option File \u2192 Write Request, select "
                                           "and open your new Write Request button panel"),
                            content));
    rows->addWidget(
        PlainLabel::wrapped(QStringLiteral("5. Select the button in the Request panel to send the "
                                           "Modbus TCP Request to your Device"),
                            content));

    rows->addSpacing(10);
    rows->addWidget(PlainLabel::wrapped(QStringLiteral("It's that simple!"), content, std::nullopt,
                                        PlainLabel::Emphasis::italic));

    // One label keeps the text and its link on one line with the blank
    // between them; the link is handed to the browser here, never by Qt.
    rows->addSpacing(10);
    m_link = new QLabel(content);
    // Rich text is required, or the anchor markup would be shown literally instead of as a link.
    m_link->setTextFormat(Qt::RichText);
    m_link->setWordWrap(true);
    // The fully encoded form of the address goes into the href attribute.
    m_link->setText(
        QStringLiteral("For more information, please see the <a href=\"%1\">User "
                       "Guide.</a>")
            .arg(AppLinks::url(AppLinks::welcomeUserGuidePath).toString(QUrl::FullyEncoded)));
    // With external opening off, a click only emits linkActivated. The handler then opens the
    // guide through AppLinks and ignores the href it was given.
    m_link->setOpenExternalLinks(false);
    // Both flags are needed: a mouse click, or Tab to the link and then Return, activates it.
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_link, &QLabel::linkActivated, this,
            [] { AppLinks::open(AppLinks::welcomeUserGuidePath); });
    rows->addWidget(m_link);

    m_showOnStartup = new QCheckBox(QStringLiteral("Show on startup"), content);
    m_showOnStartup->setAccessibleDescription(
        QStringLiteral("Select to show this window at application start"));
    // The state is set before the toggled handler is connected, so loading the stored value does
    // not write it straight back.
    m_showOnStartup->setChecked(ModbusQuillonApp::showWelcomeOnStartup());
    connect(m_showOnStartup, &QCheckBox::toggled, this,
            [](bool checked) { ModbusQuillonApp::setShowWelcomeOnStartup(checked); });
    // Left alignment keeps the checkbox at its own width instead of stretching across the column.
    rows->addWidget(m_showOnStartup, 0, Qt::AlignLeft);

    InfoLayout::setFixedWidthContent(this, content, contentWidth);
    InfoLayout::closeOnEscape(this);
}
