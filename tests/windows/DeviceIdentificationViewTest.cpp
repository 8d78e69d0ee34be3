/*
 * Checks how device identification results are shown. A table of outcomes (success, partial,
 * failed) is rendered into DeviceIdentificationCategoryView one row at a time and compared with
 * the texts and FailureLine count each row should give. A second test checks that values are
 * literal, selectable and read with their label, and ReadResultTexts is checked for its exception
 * names. The IdentificationResults fixture then runs the real engine against a scripted
 * DeviceIdentificationFakeServer and reads the results window through the probe. It does this
 * first for two categories ending in an exception, then for a silent rerun that times out.
 */
#include "ResultsWindowProbe.h"

#include "model/DBSchemaV1.h"
#include "support/DeviceIdentificationFakeServer.h"
#include "widgets/WrappingText.h"
#include "windows/DeviceIdentificationCategoryView.h"
#include "windows/ReadResultTexts.h"

using namespace std::chrono_literals;
using DBSchemaV1::DBModelRequest;
using Outcome = DeviceIdentificationCategoryOutcome;
using Failure = DeviceIdentificationFailure;
using Server = DeviceIdentificationFakeServer;

namespace {

DeviceIdentificationResult objects(std::vector<DeviceIdentificationObject> list) {
    // Both leading fields are fixed at 0x01, so the rows differ only in their object lists.
    return {0x01, 0x01, std::move(list)};
}

// The texts a category view shows, top to bottom (the failure line's too).
QStringList textsOf(const QWidget& view) {
    QStringList texts;
    // Gathers the non-empty text of every QLabel and WrappingText child in the order findChildren
    // yields them; any other widget, and any empty text, adds nothing.
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* wrapping = qobject_cast<const WrappingText*>(widget)) {
            text = wrapping->text();
        }
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    return texts;
}

} // namespace

TEST(DeviceIdentificationCategoryView, ShowsObjectsFailuresAndTheirWords) {
    struct Row {
        const char* name;
        Outcome outcome;
        QStringList texts;
        // How many FailureLine children the view must hold: 0 for the success rows, 1 for each
        // partial or failed row.
        int failureLines;
    };
    // Object ids 0x00 to 0x06 show under the names listed, and an id without a name, as 0x80 here,
    // shows as Object followed by its hex id. A partial outcome with no objects shows both the
    // no-objects text and its failure.
    const Row rows[] = {
        {"basic objects",
         Outcome::success(objects({{0x00, "Acme"}, {0x01, "PX-1"}, {0x02, "1.2"}})),
         {"Title", "Vendor Name", "Acme", "Product Code", "PX-1", "Major/Minor Revision", "1.2"},
         0},
        {"regular objects and an unknown one",
         Outcome::success(objects({{0x03, "https://acme.example"},
                                   {0x04, "Pump"},
                                   {0x05, "P"},
                                   {0x06, "App"},
                                   {0x80, "private"}})),
         {"Title", "Vendor URL", "https://acme.example", "Product Name", "Pump", "Model Name", "P",
          "User Application Name", "App", "Object 0x80", "private"},
         0},
        {"no objects",
         Outcome::success(objects({})),
         {"Title", "No identification objects returned."},
         0},
        {"partial without objects",
         Outcome::partial(objects({}), Failure::timeout()),
         {"Title", "No identification objects returned.", "The Request timed out."},
         1},
        {"partial",
         Outcome::partial(objects({{0x00, "Acme"}}), Failure::modbusException(0x02)),
         {"Title", "Vendor Name", "Acme", "Modbus exception 0x02: Illegal Data Address"},
         1},
        {"unknown exception",
         Outcome::failed(Failure::modbusException(0x0B)),
         {"Title", "Modbus exception 0x0B: Unknown Modbus exception"},
         1},
        {"connection",
         Outcome::failed(Failure::connectionFailed("Connection refused")),
         {"Title", "Connection failed: Connection refused"},
         1},
        {"invalid",
         Outcome::failed(Failure::invalidResponse("bad frame")),
         {"Title", "Invalid response: bad frame"},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh view per row, so no row sees another's children.
        DeviceIdentificationCategoryView view(QStringLiteral("Title"), row.outcome);
        EXPECT_EQ(textsOf(view), row.texts);
        EXPECT_EQ(view.findChildren<FailureLine*>().size(), row.failureLines);
    }
}

TEST(DeviceIdentificationCategoryView, ValuesAreLiteralSelectableAndReadWithTheirLabel) {
    DeviceIdentificationCategoryView view(QStringLiteral("Basic Device Identification"),
                                          Outcome::success(objects({{0x00, "<b>x</b>"}})));
    WrappingText* value = view.findChild<WrappingText*>();
    QLabel* name = nullptr;
    // The label is found by its text so the buddy and width checks apply to the Vendor Name label.
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Vendor Name")) {
            name = label;
        }
    }
    ASSERT_NE(value, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(value->toPlainText(), QStringLiteral("<b>x</b>")) << "shown as written";
    EXPECT_TRUE(value->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(value->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // The label's buddy is the value and the value's accessible name is the label text, so a
    // screen reader reads the value with its name.
    EXPECT_EQ(name->buddy(), value);
    EXPECT_EQ(value->accessibleName(), QStringLiteral("Vendor Name"));
    EXPECT_EQ(name->width(), DeviceIdentificationCategoryView::labelWidth);
}

TEST(ReadResultTexts, ExceptionNames) {
    // Codes 1 to 4 have names; 0, 5 and 0xFF (just below, just above and at the top of the byte)
    // all fall to the unknown text.
    const std::pair<std::uint8_t, const char*> names[] = {
        {1, "Illegal Function"},           {2, "Illegal Data Address"},
        {3, "Illegal Data Value"},         {4, "Server Device Failure"},
        {0, "Unknown Modbus exception"},   {5, "Unknown Modbus exception"},
        {0xFF, "Unknown Modbus exception"}};
    for (const auto& [code, name] : names) {
        EXPECT_EQ(ReadResultTexts::exceptionName(code), QString::fromLatin1(name)) << int(code);
    }
}

// The real engine against a scripted identification server.
class IdentificationResults : public ResultsWindowFixture {
protected:
    // A half-second timeout keeps the silent rerun at the end of the last test short.
    IdentificationResults()
        : ResultsWindowFixture({.timeoutSeconds = 0.5}) {}

    DBModelRequest* identificationRequest() {
        // The request under test is the one stored for the fake server's device with function 43.
        auto* identifying = harness.store.device(identification.port());
        return harness.store.request(identifying, harness.store.function(43));
    }

    Server identification;
};

TEST_F(IdentificationResults, BothCategoriesThenAFailureLineBeneathThem) {
    // Category 0x01 is answered in one page. For category 0x02 the page at object 0x00 names 0x04,
    // and the script for 0x04 answers with exception 0x02, which shows as the last line after
    // Vendor URL.
    identification.script(
        0x01, 0x00,
        Server::Page{0x81, false, 0x00, {{0x00, "Acme"}, {0x01, "PX-1"}, {0x02, "1.2"}}});
    identification.script(0x02, 0x00,
                          Server::Page{0x82, true, 0x04, {{0x03, "https://acme.example"}}});
    identification.script(0x02, 0x04, Server::Exception{0x02});
    DBModelRequest* shown = identificationRequest();
    open(shown);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("identification"));
    // The exception belongs to the second category and shows inside it, so the window itself
    // reports no failure.
    EXPECT_EQ(probe->failure(), QString());
    const QStringList texts = textsOf(*probe->part("identification"));
    EXPECT_EQ(
        texts,
        (QStringList{"Basic Device Identification", "Vendor Name", "Acme", "Product Code", "PX-1",
                     "Major/Minor Revision", "1.2", "Regular Device Identification", "Vendor URL",
                     "https://acme.example", "Modbus exception 0x02: Illegal Data Address"}));
    saveScreenshot(window.get(), "results-identification");

    // A later run that fails outright: the categories stay, and the failure
    // shows beneath them so they do not pass for current.
    shown->setFunction(harness.store.function(3));
    identification.setOtherFunctions(Server::Silence{});
    window->startExecution();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("identification"));
    EXPECT_EQ(probe->failure(), QStringLiteral("The Request timed out."));
    saveScreenshot(window.get(), "results-identification-then-timeout");
}
