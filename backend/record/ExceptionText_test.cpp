#include "backend/record/ExceptionText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel {
namespace {

TEST(ExceptionTextTest, GivesWhatOfAStandardExceptionAndTheFallbackOtherwise) {
    EXPECT_EQ(ExceptionText(std::make_exception_ptr(std::runtime_error("socket closed")), "unknown error"),
              "socket closed");
    EXPECT_EQ(ExceptionText(std::make_exception_ptr(7), "unknown error"), "unknown error");
    EXPECT_EQ(ExceptionText(nullptr, "unknown exception"), "unknown exception");
}

}  // namespace
}  // namespace Corvel
