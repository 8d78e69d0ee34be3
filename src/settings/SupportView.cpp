/*
 * Builds the Support form from four info rows of the same build, each showing one text property of
 * the form's settings row beside a copy button. addInfoRow connects each row to its getter twice.
 * A PropertyBinding refreshes the shown text through DisplayText when the property changes, and
 * the button calls the getter again on each click. The row comes from SettingsFormRow when the
 * form is made, and the static copyToPasteboard puts the text on the clipboard.
 */
#include "settings/SupportView.h"

#include "editors/PropertyBinding.h"
#include "model/DBModelApp.h"
#include "settings/SettingsLayout.h"
#include "widgets/DisplayText.h"
#include "widgets/FormSection.h"
#include "widgets/Symbols.h"
#include "widgets/WrappingText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using DBSchemaV1::DBModelApp;

SupportView::SupportView(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : QWidget(parent)
    , m_formRow(context, logger) {
    QVBoxLayout* stack = SettingsLayout::formStack(this);
    SettingsLayout::addHeading(stack, QStringLiteral("Support information"));
    addInfoRow(stack, QStringLiteral("Log name:"), DBModelApp::Property::logname,
               &DBModelApp::logname, QStringLiteral("Copy Log file name"),
               QStringLiteral("Copy to clipboard the log file name"));
    addInfoRow(stack, QStringLiteral("Log URL:"), DBModelApp::Property::logURL, &DBModelApp::logURL,
               QStringLiteral("Copy log URL"), QStringLiteral("Copy to clipboard the log URL"));
    addInfoRow(stack, QStringLiteral("SQL Database location:"), DBModelApp::Property::sqlDBPath,
               &DBModelApp::sqlDBPath, QStringLiteral("Copy SQL database location"),
               QStringLiteral("Copy to clipboard SQL database location"));
    addInfoRow(stack, QStringLiteral("SQL Access command:"), DBModelApp::Property::sqlLiteCmd,
               &DBModelApp::sqlLiteCmd, QStringLiteral("Copy SQL database access command"),
               QStringLiteral("Copy to clipboard SQL database access command"));
    stack->addStretch(1);
}

SupportView::~SupportView() = default;

void SupportView::addInfoRow(QVBoxLayout* stack, const QString& label, const char* property,
                             Field field, const QString& copyName, const QString& copyHint) {
    QVBoxLayout* group = SettingsLayout::addGroup(stack);

    QLabel* title = FormSection::heading(label, SettingsLayout::boldFont());
    group->addWidget(title);

    auto* copy = new QToolButton;
    // The icon takes the palette's button text colour at the time the row is built.
    copy->setIcon(
        Symbols::icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText)));
    Symbols::tag(copy, QStringLiteral("doc.on.doc"));
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("Copy"));
    copy->setAccessibleName(copyName);
    copy->setAccessibleDescription(copyHint);

    // A path as long as the user's home folder makes it: it wraps, anywhere
    // if need be, rather than widen the window.
    auto* value = new WrappingText;
    value->setSelectable(true);
    // chopped(1) drops the label's last character, so "Log name:" becomes "Log name".
    value->setAccessibleName(label.chopped(1));
    // The title's buddy is the copy button, not the text.
    title->setBuddy(copy);

    auto* line = new QHBoxLayout;
    // The button stays at the top while the wrapped text grows downward and takes all the spare
    // width.
    line->addWidget(copy, 0, Qt::AlignTop);
    line->addWidget(value, 1);
    group->addLayout(line);

    // The text is read when the button is pressed, so it is the row's own.
    connect(copy, &QToolButton::clicked, this,
            [this, field] { copyToPasteboard((appSettingsRow().*field)()); });
    // The callback reads the row again on each call, so the text shown is the row's value at the
    // time of the change.
    new PropertyBinding(value, &appSettingsRow(), property, [this, value, field] {
        value->setText(DisplayText::of((appSettingsRow().*field)()));
    });
}

void SupportView::copyToPasteboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
