#pragma once
#include <filesystem>

#include <gtest/gtest.h>

// Gives each test a fresh, empty application home under the system's temporary folder, removed afterwards.
class TempHome : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& home() const { return m_home; }

private:
    std::filesystem::path m_home;
};
