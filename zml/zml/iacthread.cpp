// The thread that runs a request of the inter-application link: a command-cache thread with a
// generated name prefixed "iac_", in a scope of its own.
#include <string>

#include "platform/gvbase/messages.h"
#include "zml/zml/records.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/zmlmsg.h"

void iac_thriac() {
  thrsav();
  Chars<32> blank;
  thrcsh(blank);
  symscp(0);
  auto& t = thrtab();
  if (t.curthr < 1 || t.curthr > ThreadTable::kSlots) return;
  auto& name = thrnames().name[static_cast<std::size_t>(t.curthr - 1)];
  std::string n = "iac_" + std::string(name.view());
  if (n.size() > 32) n.resize(32);
  name.set(n);
  if (zmltrc()(kTrThr) || zmltrc()(kTrIac)) {
    MESINT(t.curthr);
    MESCHR(Field::of(n));
    zmlmsgC(kZmlTrace, "thriac: created thread: %1%  name: %2%");
  }
}
