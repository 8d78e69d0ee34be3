/*
 * Tests the support panel, which shows the settings row's log name, log URL, database folder and
 * access command, each with a copy button. infoRows ties each row's label, button name, hint,
 * getter and setter together, so all three tests loop over the same four rows. The fixture fills
 * three fields with sample paths and keeps the store's log name. The tests check the texts and
 * buttons, the exact plain text the buttons copy, and that the panel follows row changes made
 * elsewhere.
 */
#include "settings/SupportView.h"

#include "SettingsTestSupport.h"
#include "support/WidgetTestSupport.h"
#include "widgets/Symbols.h"
#include "widgets/WrappingText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace {

struct SupportViewTest : SettingsFixture {
    void SetUp() override {
        SettingsFixture::SetUp();
        row->setLogURL(QStringLiteral("/home/u/.local/state/ModbusQuillon/logs/modbusQuillon.log"));
        row->setSqlDBPath(QStringLiteral("/home/u/.local/share/ModbusQuillon"));
        row->setSqlLiteCmd(
            QStringLiteral("sqlite3 \"/home/u/.local/share/ModbusQuillon/ModbusQuillon.store\""));
    }
};

struct InfoRow {
    const char* label;
    const char* button;
    const char* hint;
    // The getter is a member pointer called as row->*value. The setter is a plain function
    // pointer, which the captureless lambdas below convert to.
    QString (DBSchemaV1::DBModelApp::*value)() const;
    void (*setValue)(DBSchemaV1::DBModelApp&, const QString&);
};

const InfoRow infoRows[] = {
    {"Log name:", "Copy Log file name", "Copy to clipboard the log file name",
     &DBSchemaV1::DBModelApp::logname,
     [](DBSchemaV1::DBModelApp& r, const QString& v) {
         r.setLogname(v);
     }},
    {"Log URL:", "Copy log URL", "Copy to clipboard the log URL", &DBSchemaV1::DBModelApp::logURL,
     [](DBSchemaV1::DBModelApp& r, const QString& v) {
         r.setLogURL(v);
     }},
    {"SQL Database location:", "Copy SQL database location",
     "Copy to clipboard SQL database location", &DBSchemaV1::DBModelApp::sqlDBPath,
     [](DBSchemaV1::DBModelApp& r, const QString& v) {
         r.setSqlDBPath(v);
     }},
    {"SQL Access command:", "Copy SQL database access command",
     "Copy to clipboard SQL database access command", &DBSchemaV1::DBModelApp::sqlLiteCmd,
     [](DBSchemaV1::DBModelApp& r, const QString& v) {
         r.setSqlLiteCmd(v);
     }},
};

// The labels' texts and the wrapping texts', in the order they were made.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // Both plain labels and wrapping texts are collected, so a value counts as shown in either
        // kind.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.append(label->text());
        } else if (auto* wrapping = qobject_cast<WrappingText*>(widget)) {
            texts.append(wrapping->text());
        }
    }
    return texts;
}

} // namespace

TEST_F(SupportViewTest, ShowsTheFourTextsWithTheirCopyButtons) {
    SupportView view(context(), logger);
    const QStringList texts = labelTexts(&view);
    // The heading must be the first text made.
    EXPECT_EQ(texts.first(), QStringLiteral("Support information"));
    for (const InfoRow& info : infoRows) {
        SCOPED_TRACE(info.label);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(info.label)));
        EXPECT_TRUE(texts.contains((row->*info.value)()));
        auto* button = findByAccessibleName<QToolButton>(&view, QString::fromUtf8(info.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->accessibleDescription(), QString::fromUtf8(info.hint));
        // Each copy button carries the doc.on.doc symbol tag.
        EXPECT_EQ(Symbols::tagOf(button), QStringLiteral("doc.on.doc"));
    }
    for (QLabel* label : view.findChildren<QLabel*>()) {
        // Plain text keeps markup inside a value, such as the odd log name in the next test, from
        // being rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}

TEST_F(SupportViewTest, EachCopyButtonPutsExactlyItsTextOnTheClipboard) {
    // A name holding HTML tags must reach the clipboard as the same literal text.
    row->setLogname(QStringLiteral("<b>odd</b> name.log"));
    SupportView view(context(), logger);
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const InfoRow& info : infoRows) {
        SCOPED_TRACE(info.label);
        auto* button = findByAccessibleName<QToolButton>(&view, QString::fromUtf8(info.button));
        ASSERT_NE(button, nullptr);
        // The stale data holds both text and HTML, and the clipboard takes ownership of it. After
        // the click, a missing HTML part shows the copy replaced the whole clipboard content
        // rather than only its text.
        auto* stale = new QMimeData;
        stale->setText(QStringLiteral("stale"));
        stale->setHtml(QStringLiteral("<p>stale</p>"));
        clipboard->setMimeData(stale);

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clipboard->text(), (row->*info.value)());
        EXPECT_FALSE(clipboard->mimeData()->hasHtml()) << "the clipboard was not cleared";

        // The text is read when the button is pressed; an empty one is copied too.
        info.setValue(*row, QString());
        clipboard->setText(QStringLiteral("stale"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clipboard->text(), QString());
        // Text that is present but empty shows an empty string was copied rather than the click
        // doing nothing.
        EXPECT_TRUE(clipboard->mimeData()->hasText());
    }
}

// A change made elsewhere shows in its own row at once, and in no other.
TEST_F(SupportViewTest, EachRowFollowsItsOwnTextWhenTheRowChangesElsewhere) {
    SupportView view(context(), logger);
    for (const InfoRow& info : infoRows) {
        SCOPED_TRACE(info.label);
        const QString changed = QStringLiteral("changed for ") + QString::fromUtf8(info.label);
        // Each changed text must appear exactly once, and every other row must still show its own
        // current value.
        info.setValue(*row, changed);
        const QStringList texts = labelTexts(&view);
        EXPECT_EQ(texts.count(changed), 1);
        for (const InfoRow& other : infoRows) {
            EXPECT_TRUE(texts.contains((row->*other.value)())) << other.label;
        }
    }
}
