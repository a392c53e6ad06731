#include "Callback.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Target
{
    int calls = 0;
    void Clicked() { ++calls; }
};

// Counts how often callbacks of this kind are destroyed.
struct CountingCallback : Callbackk
{
    explicit CountingCallback(int& deleted) : m_deleted(deleted) {}
    ~CountingCallback() override { ++m_deleted; }
    void Invoke() override {}
    int& m_deleted;
};

// A holder as the windows keep them: owns the callback from hand-over.
struct Holder
{
    std::unique_ptr<Callbackk> callback;
    void Set(Callbackk* c) { callback.reset(c); }
};

TEST(Callback, InvokeReachesTheMemberFunction)
{
    Target t;
    std::unique_ptr<Callbackk> cb = std::make_unique<ClassCallbackk<Target>>(&t, &Target::Clicked);
    cb->Invoke();
    cb->Invoke();
    EXPECT_EQ(t.calls, 2);
}

TEST(Callback, HolderDeletesOnReplacementAndWithItselfOnce)
{
    int deleted = 0;
    {
        Holder h;
        h.Set(new CountingCallback(deleted));
        h.Set(new CountingCallback(deleted));
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}
} // namespace
