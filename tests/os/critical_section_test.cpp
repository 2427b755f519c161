/*
 * Checks a lock that its holding thread may take again: nested scopes on one thread must not
 * block, and four threads that each nest two scopes around a plain counter must lose no increment.
 */
#include "platform/os/critical_section.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using quellar::os::tCriticalSection;

TEST(CriticalSection, TheHolderMayEnterAgain) {
  tCriticalSection cs;
  tCriticalSection::tScope outer(cs);
  tCriticalSection::tScope inner(cs);
  SUCCEED();
}

TEST(CriticalSection, ExcludesOtherThreads) {
  tCriticalSection cs;
  long counter = 0;  // unsynchronised but for the section
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        tCriticalSection::tScope scope(cs);
        tCriticalSection::tScope again(cs);
        counter = counter + 1;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 20000);
}

}  // namespace
