#pragma once
// What the tests of the paged settings tables share: timers fired by hand and a fixture hosting
// one page in a window with its debounce and page timers.
#include "ui_support.h"

#include "ui/settings/paged_table.h"

#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace orvelle::test {

class ManualOneShot : public OneShot {
public:
    void start(int ms, std::function<void()> fire) override
    {
        delay = ms;
        m_fire = std::move(fire);
        active = true;
    }
    void cancel() override { active = false; }
    bool isActive() const override { return active; }
    void fire()
    {
        if (!active)
            return;
        active = false;
        m_fire();
    }
    bool active = false;
    int delay = 0;

private:
    std::function<void()> m_fire;
};

template <class Page>
class PagedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quietUi();
        useLanguage(QStringLiteral("en"));
        timers.clear();
    }
    void TearDown() override { host.reset(); }
    // Shows the page the call makes, with timers fired by hand, in a host window of the width.
    Page* show(const std::function<Page*(QWidget* parent, OneShot::Factory timers)>& make, int width = 1000)
    {
        host = hostWindow(width, 800);
        auto* layout = new QVBoxLayout(host.get());
        page = make(host.get(), [this] {
            auto t = std::make_unique<ManualOneShot>();
            timers.push_back(t.get());
            return t;
        });
        layout->addWidget(page);
        host->show();
        settle();
        // The model made the debounce first, then the page timer.
        debounce = timers.at(timers.size() - 2);
        pageTimer = timers.back();
        return page;
    }
    // The page timer's load runs after the next frame.
    void loadPages()
    {
        for (int i = 0; i < 5 && pageTimer->active; ++i) {
            pageTimer->fire();
            settle();
        }
    }

    std::vector<ManualOneShot*> timers;
    std::unique_ptr<QWidget> host;
    Page* page = nullptr;
    ManualOneShot* debounce = nullptr;
    ManualOneShot* pageTimer = nullptr;
};

} // namespace orvelle::test
