// The typed call-back slots: what compiles, what does not, and that a typed registration is the
// same entry the untyped table shows.
#include "platform/gvbase/calltab.h"

#include <gtest/gtest.h>

namespace {
void goodLine(Text line, int32_t& status) {
  Field::set(line, "LINE");
  status = 0;
}
void wrongLine(Text, int32_t&, int32_t&) {}
void endHandler(int32_t&) {}
int32_t intOfNumber(int32_t& n) { return n; }
}  // namespace

// A routine is accepted only under a slot whose declared signature it has; a slot with no
// declared signature accepts nothing. These checks fail to compile if the slot types drift.
static_assert(SlotAccepts<BaseCalls, kBaseRdline, decltype(&goodLine)>);
static_assert(SlotAccepts<BaseCalls, kBaseRdline2, decltype(&goodLine)>);
static_assert(!SlotAccepts<BaseCalls, kBaseRdline, decltype(&wrongLine)>);
static_assert(!SlotAccepts<BaseCalls, kBaseRdline, decltype(&endHandler)>);
static_assert(!SlotAccepts<BaseCalls, kBaseEndHandler, decltype(&goodLine)>);
static_assert(SlotAccepts<BaseCalls, kBaseZmlInt, decltype(&intOfNumber)>);
static_assert(!SlotAccepts<BaseCalls, kBaseZmlInit, decltype(&intOfNumber)>);
// Slots 63, 67 to 72 and 76 stay empty: nothing can be registered there.
static_assert(!SlotAccepts<BaseCalls, 63, void (*)()>);
static_assert(!SlotAccepts<BaseCalls, 70, void (*)()>);
static_assert(!SlotAccepts<BaseCalls, 76, void (*)()>);
// A captureless lambda of the slot's signature converts; one of another does not.
static_assert(SlotAccepts<BaseCalls, kBaseZmlInit, decltype([] {})>);
static_assert(!SlotAccepts<BaseCalls, kBaseZmlInit, decltype([](int) {})>);
static_assert(!SlotAccepts<ProjectCalls, kProjectReader, decltype(&goodLine)>);

// The slot table covers the 53 slots that the interpreter fills plus the runtime's three.
template <int32_t... Ids>
constexpr int declared(std::integer_sequence<int32_t, Ids...>) {
  return ((requires { typename CallSlot<BaseCalls, Ids>::type; } ? 1 : 0) + ...);
}
static_assert(declared(std::make_integer_sequence<int32_t, 100>{}) == 53 + 3);

TEST(CallSlots, TypedRegistrationRoundTrips) {
  gvCallReset();
  EXPECT_EQ(CALL_GetBase<kBaseRdline>(), nullptr);
  CALL_SetBase<kBaseRdline>(&goodLine);
  auto fn = CALL_GetBase<kBaseRdline>();
  ASSERT_EQ(fn, &goodLine);
  Chars<8> line;
  int32_t st = -1;
  fn(line, st);
  EXPECT_EQ(line.str(), "LINE");
  EXPECT_EQ(st, 0);
  // The untyped view of the table sees the same routine in registration order.
  auto order = gvCallOrder(BASE_Call(kBaseRdline));
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].first, kBaseRdline);
  EXPECT_EQ(order[0].second, gvAsCall(&goodLine));
  gvCallReset();
}
