// The tests of what the X11 platform shows: an Xvfb of their own on a free
// display, and Qt's xcb platform on it. Where Xvfb cannot run, every test
// skips and says why; listing the tests needs no server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <QApplication>

#include "xcb_platform.h"
#include "xvfb_server.h"

namespace rutmire::window::testing {

std::string& noServerReason()
{
    static std::string reason;
    return reason;
}

} // namespace rutmire::window::testing

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;

    rutmire::window::testing::XvfbServer server;
    if (listing) {
        rutmire::window::testing::noServerReason() = "only listing the tests";
    } else if (server.start()) {
        setenv("DISPLAY", server.display().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        rutmire::window::testing::noServerReason() = server.why();
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!rutmire::window::testing::noServerReason().empty())
        return RUN_ALL_TESTS();

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
