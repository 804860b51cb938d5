/*
 * Checks the order in which AppInfo picks a value: setter, then environment, then constant. The
 * settings and the environment belong to the whole process, so the fixture clears both around each
 * test.
 */
#include "platform/engine/AppInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Corvel {
namespace {

class AppInfoTest : public ::testing::Test {
protected:
    // Unsetting the variables is not enough, because a value read earlier stays cached until the
    // reset.
    void SetUp() override {
        for (const char* v : {AppInfo::APP_ID_VARIABLE, AppInfo::APP_VERSION_VARIABLE, AppInfo::PLATFORM_VARIABLE,
                              AppInfo::DEVICE_ID_VARIABLE}) {
            unsetenv(v);
        }
        AppInfo::ResetToDefaults();
    }
    // Leaves no variable or cached value behind for later tests in the process.
    void TearDown() override { SetUp(); }
};

TEST_F(AppInfoTest, DefaultsAreConstantsWithoutEnvironment) {
    EXPECT_EQ(AppInfo::Identifier(), AppInfo::DEFAULT_IDENTIFIER);
    EXPECT_EQ(AppInfo::Version(), AppInfo::DEFAULT_VERSION);
    EXPECT_EQ(AppInfo::PlatformName(), AppInfo::DEFAULT_PLATFORM);
    // The value depends on the machine, so the test asks for a non-empty text that stays the same.
    const std::string device = AppInfo::DeviceUniqueId();
    EXPECT_FALSE(device.empty());
    EXPECT_EQ(AppInfo::DeviceUniqueId(), device) << "the device id must be stable";
}

TEST_F(AppInfoTest, EnvironmentGivesDefaultsAndSettersOverrideThem) {
    // Set before the first read, since that read fixes the value.
    setenv(AppInfo::APP_ID_VARIABLE, "com.example.env", 1);
    setenv(AppInfo::APP_VERSION_VARIABLE, "2.5", 1);
    setenv(AppInfo::PLATFORM_VARIABLE, "Android", 1);
    setenv(AppInfo::DEVICE_ID_VARIABLE, "device-from-env", 1);
    EXPECT_EQ(AppInfo::Identifier(), "com.example.env");
    EXPECT_EQ(AppInfo::Version(), "2.5");
    EXPECT_EQ(AppInfo::PlatformName(), "Android");
    EXPECT_EQ(AppInfo::DeviceUniqueId(), "device-from-env");

    AppInfo::SetIdentifier("com.example.set");
    AppInfo::SetDeviceUniqueId("device-set");
    EXPECT_EQ(AppInfo::Identifier(), "com.example.set");
    EXPECT_EQ(AppInfo::DeviceUniqueId(), "device-set");
    // Setting two of the values leaves the other two as the environment gave them.
    EXPECT_EQ(AppInfo::Version(), "2.5");

    // The variables are still set, so the reset uncovers them again and not the constant.
    AppInfo::ResetToDefaults();
    EXPECT_EQ(AppInfo::Identifier(), "com.example.env");
}

TEST_F(AppInfoTest, EmptyEnvironmentValueFallsBackToTheConstant) {
    setenv(AppInfo::APP_ID_VARIABLE, "", 1);
    EXPECT_EQ(AppInfo::Identifier(), AppInfo::DEFAULT_IDENTIFIER);
}

}  // namespace
}  // namespace Corvel
