#pragma once
#include "platform/services/Activity.h"

#include <functional>
#include <string>

// A share-sheet entry that starts one of the application's sharing services (an upload, a hand-off to another
// application) on the selection the review screen holds; the service goes on, with its own screens, after the
// sheet is gone.
class ServiceActivity : public Activity {
public:
    ServiceActivity(std::string type, std::string title, std::function<void()> start)
        : m_type(std::move(type)), m_title(std::move(title)), m_start(std::move(start))
    {
    }

    std::string activityType() const override { return m_type; }
    std::string activityTitle() const override { return m_title; }
    ActivityCategory category() const override { return ActivityCategory::Share; }
    void performActivity() override
    {
        if (m_start)
            m_start();
        activityDidFinish(true);
    }

private:
    std::string m_type;
    std::string m_title;
    std::function<void()> m_start;
};
