/*
 * Opens the request form once for each function code in a parameter list and checks it at two
 * widths, first its size hint and then widened toward 900 pixels within the screen. At both widths
 * it must fit the screen's width, with no control out of reach or cut, and a screenshot is saved
 * each time. Each case fills a new request with fixed addresses, quantities, one coil and one
 * register value, and refresh on. Code 0 instead leaves a blank request with no function.
 */
#include "RequestFormTestSupport.h"
#include "support/ScreenFit.h"

#include <gtest/gtest.h>

#include <algorithm>

using DBSchemaV1::DBModelRequest;

namespace {

struct ScreenshotCase {
    const char* name;
    int code;         // 0: no Function
    int quantity = 0; // of coils and registers; 0: a few
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const ScreenshotCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestFormScreenshotTest : public ::testing::TestWithParam<ScreenshotCase> {};

// The form shows whole: no wider than the screen, every control in reach and
// none squeezed or cut. Its height may exceed the screen's: the Requests
// manager scrolls it.
void expectShowsWholeForm(QWidget* window) {
    EXPECT_LE(window->frameGeometry().width(), availableScreen().width())
        << "a form wider than the screen";
    EXPECT_EQ(unreachableControls(window), QStringList());
    EXPECT_EQ(cutControls(window), QStringList());
}

// The form alone at the size it asks for and wider; the pictures are there
// to look at.
TEST_P(RequestFormScreenshotTest, ShowsTheForm) {
    const ScreenshotCase& c = GetParam();
    RequestFormStore store;
    auto* device = store.device("Boiler PLC");
    store.device("Pump station");
    auto* request = store.newRequest();
    // Code 0 leaves the request blank, giving the form a new request shows.
    if (c.code != 0) {
        request->setDevice(device);
        request->setFunction(store.function(static_cast<std::uint8_t>(c.code)));
        request->setName(QStringLiteral("Boiler temperatures"));
        request->setShortName(QStringLiteral("Temps"));
        request->setModBusStartAddress(0x0010);
        // A quantity of 0 falls back to 20 coils and 12 registers.
        request->setModBusCoilQuantity(c.quantity > 0 ? c.quantity : 20);
        request->setModBusRegisterStartAddress(0x0100);
        request->setModBusRegisterQuantity(c.quantity > 0 ? c.quantity : 12);
        // One coil and one register inside those ranges get values, so the matrices show set
        // cells: 0x0012 lies in 0x0010 onward and 0x0101 in 0x0100 onward.
        request->setModBusCoilStatesEntry(0x0012, true);
        request->setModBusRegisterValuesEntry(0x0101, 0xBEEF);
        request->setAutomaticRefreshEnabled(true);
    }
    ShownRequestForm shown(store.context(), *request);
    shown.window.resize(shown.window.sizeHint());
    // Lets queued layout events run before geometry is measured.
    runEventsFor(std::chrono::milliseconds(20));
    {
        SCOPED_TRACE("at the size it asks for");
        expectShowsWholeForm(&shown.window);
    }
    EXPECT_FALSE(
        saveScreenshot(&shown.window, QStringLiteral("request-form-%1").arg(c.name)).isEmpty());
    // As wide as the screen allows.
    shown.window.resize(boundedToScreen(&shown.window, QSize(900, 0)).width(),
                        shown.window.sizeHint().height() + 100);
    runEventsFor(std::chrono::milliseconds(20));
    {
        SCOPED_TRACE("wide");
        expectShowsWholeForm(&shown.window);
    }
    EXPECT_FALSE(saveScreenshot(&shown.window, QStringLiteral("request-form-%1-wide").arg(c.name))
                     .isEmpty());
}

// Two cases set a quantity, giving large coil and register matrices to lay out.
INSTANTIATE_TEST_SUITE_P(Functions, RequestFormScreenshotTest,
                         ::testing::Values(ScreenshotCase{"none", 0}, ScreenshotCase{"code1", 1},
                                           ScreenshotCase{"code5", 5}, ScreenshotCase{"code6", 6},
                                           ScreenshotCase{"code15", 15},
                                           ScreenshotCase{"code16", 16},
                                           ScreenshotCase{"code15-1968", 15, 1968},
                                           ScreenshotCase{"code16-123", 16, 123},
                                           ScreenshotCase{"code43", 43}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so code15-1968 becomes code15_1968.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
