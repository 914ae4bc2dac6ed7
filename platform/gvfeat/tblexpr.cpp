// Table expressions: recursive-descent translation into a tree, evaluation of the tree.
#include "platform/gvfeat/tblexpr.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"

namespace {

// The order matters: eval treats everything from Eq onwards as a comparison, so a new operator
// that is not one must go before Eq.
enum class Op { Num, Chr, And, Or, Xor, Not, Neg, Add, Sub, Mul, Div, Pow, Eq, Ne, Lt, Le, Gt, Ge };

// One node of a translated expression. Leaves are Num and Chr; Not and Neg use only a, the other
// operators both a and b. A parent owns its operands, so erasing the root frees the whole tree.
// Logical constants are Num nodes of logical type holding 1 or 0.
struct Node {
  Op op = Op::Num;
  int32_t type = kTblNumeric;
  double num = 0;
  std::string text;
  std::unique_ptr<Node> a, b;
  int32_t from = -1, length = 0;  // a number written in the text: where it stands
};

// All state of the translator: the trees by handle, the memo and the message switch. Handles count
// up from 1, so 0 is free to mean "none".
struct Store {
  std::map<int32_t, std::unique_ptr<Node>> trees;
  // These point into the nodes of the tree with the same handle and do not own them, so both
  // entries must go together, as TBLCLE does.
  std::map<int32_t, std::vector<Node*>> numbers;  // of each tree, made when it is asked for
  struct Kept {
    std::string text;
    int32_t handle = 0, type = 0;
  };
  std::array<Kept, 16> kept{};  // texts translated lately, by a hash of the text
  int32_t next = 1;
  bool gagged = false;
};

Store& store() {
  static Store s;
  return s;
}

// Drops every tree and the memo, turns messages on again and restarts handles at 1. A handle kept
// across a reset may therefore come to name a different expression.
void tblexprReset() { store() = Store{}; }

void report(const std::string& text) {
  if (!store().gagged) NONFTL(Field::of(text));
}

// The characters that end a word or a number. A dot is not among them, so .TRUE. is read as one
// word, while A-B is read as A, minus, B.
bool isOpChar(char c) {
  return c == '(' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/' || c == '=' ||
         c == '<' || c == '>' || c == '\'' || c == ' ' || c == '\t';
}

using gvtext::upper;

using gvtext::rtrim;

struct Token {
  enum Kind { End, Num, Chr, Word, Sym } kind = End;
  std::string text;  // symbol, upper-cased word, or character constant
  double num = 0;
  std::size_t from = 0, to = 0;
};

// Recursive descent with one token of look-ahead in tok_. Each level calls the next tighter one:
// OR and XOR, AND, NOT, comparison, + and -, * and /, sign, **, operand. Types are checked while
// the nodes are built, so a finished tree needs no type checks in eval.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) { advance(); }
  int32_t status = 0;

  // Anything left after a complete expression is an error, as in "ROADS ARCS". Some levels still
  // return a node after a failure, so the status decides whether the tree is handed out.
  std::unique_ptr<Node> parse() {
    auto n = orExpr();
    if (n && tok_.kind != Token::End) fail(kTblSyntax);
    return status == 0 ? std::move(n) : nullptr;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  Token tok_;

  // The first failure wins: later ones that follow from it do not change the reported status.
  void fail(int32_t st) {
    if (status == 0) status = st;
  }

  // Reads a number at pos_; false when the text there is not one.
  bool number(std::size_t& end, double& value) {
    // pos_ is left alone, so that when this returns false advance can read the same characters
    // again as a word.
    std::size_t i = pos_;
    bool digits = false;
    while (i < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i]))) ++i, digits = true;
    if (i < s_.size() && s_[i] == '.') {
      ++i;
      while (i < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i]))) ++i, digits = true;
    }
    if (!digits) return false;
    std::string text(s_.substr(pos_, i - pos_));
    // A D exponent is rewritten with E because strtod does not know D: "1D2" becomes "1E2", which
    // is 100.
    if (i < s_.size() && std::strchr("EeDd", s_[i])) {
      std::size_t j = i + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
      std::size_t k = j;
      while (k < s_.size() && std::isdigit(static_cast<unsigned char>(s_[k]))) ++k;
      // An exponent letter without digits makes the text a word, so "2E" is a character constant
      // and not 2.
      if (k == j) return false;
      text += 'E';
      text += s_.substr(i + 1, k - i - 1);
      i = k;
    }
    if (i < s_.size() && !isOpChar(s_[i])) return false;  // e.g. 5ABC: a word
    end = i;
    value = std::strtod(text.c_str(), nullptr);
    return true;
  }

  void advance() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    // A fresh token has the kind End, so running out of text needs nothing more.
    tok_ = Token{};
    if (pos_ >= s_.size()) return;
    char c = s_[pos_];
    if (c == '\'') {  // quoted constant, doubled quotes inside
      std::string text;
      std::size_t i = pos_ + 1;
      for (;;) {
        if (i >= s_.size()) {
          fail(kTblSyntax);
          pos_ = s_.size();
          return;
        }
        if (s_[i] == '\'') {
          // A doubled quote stands for one quote and does not close the constant: 'it''s' gives
          // it's.
          if (i + 1 < s_.size() && s_[i + 1] == '\'') {
            text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += s_[i++];
      }
      pos_ = i;
      tok_.kind = Token::Chr;
      tok_.text = text;
      return;
    }
    static constexpr std::string_view two[] = {"**", "<=", ">=", "<>"};
    // The two-character symbols are tried before the single ones; otherwise "<=" would be read as
    // "<" followed by "=".
    for (std::string_view t : two) {
      if (s_.substr(pos_, 2) == t) {
        tok_.kind = Token::Sym;
        tok_.text.assign(t.begin(), t.end());
        pos_ += 2;
        return;
      }
    }
    if (isOpChar(c)) {
      tok_.kind = Token::Sym;
      tok_.text = std::string(1, c);
      ++pos_;
      return;
    }
    std::size_t end = 0;
    double v = 0;
    // Numbers are tried before words, since what number refuses, such as 5ABC, is taken whole as a
    // word below.
    if (number(end, v)) {
      tok_.kind = Token::Num;
      tok_.num = v;
      tok_.from = pos_;
      tok_.to = end;
      pos_ = end;
      return;
    }
    std::size_t i = pos_;
    while (i < s_.size() && !isOpChar(s_[i])) ++i;
    tok_.kind = Token::Word;
    // The word keeps the case it was typed in, because it may be a character constant, and roads
    // and ROADS compare as different. isKey and primary upper-case a copy to recognise keywords.
    tok_.text = std::string(s_.substr(pos_, i - pos_));
    pos_ = i;
  }

  bool isSym(const char* t) const { return tok_.kind == Token::Sym && tok_.text == t; }
  bool isKey(const char* k) const { return tok_.kind == Token::Word && upper(tok_.text) == k; }

  std::unique_ptr<Node> make(Op op, int32_t type, std::unique_ptr<Node> a,
                             std::unique_ptr<Node> b = nullptr) {
    auto n = std::make_unique<Node>();
    n->op = op;
    n->type = type;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }

  // A missing operand means that a failure has already been recorded, so null is just passed up.
  // On a type error the node is still built; the status stops the loops and makes parse discard
  // it.
  std::unique_ptr<Node> logical(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    if (!a || !b) return nullptr;
    if (a->type != kTblLogical || (b && b->type != kTblLogical)) fail(kTblMixedTypes);
    return make(op, kTblLogical, std::move(a), std::move(b));
  }

  // OR and XOR share one level and group from the left, so A OR B XOR C is (A OR B) XOR C.
  std::unique_ptr<Node> orExpr() {
    auto n = andExpr();
    while (status == 0 && (isKey("OR") || isKey("XOR"))) {
      Op op = isKey("OR") ? Op::Or : Op::Xor;
      advance();
      n = logical(op, std::move(n), andExpr());
    }
    return n;
  }

  std::unique_ptr<Node> andExpr() {
    auto n = notExpr();
    while (status == 0 && isKey("AND")) {
      advance();
      n = logical(Op::And, std::move(n), notExpr());
    }
    return n;
  }

  // NOT binds looser than a comparison: "NOT 1 = 2" is NOT (1 = 2), which is true.
  std::unique_ptr<Node> notExpr() {
    if (isKey("NOT")) {
      advance();
      auto a = notExpr();
      if (!a) return nullptr;
      if (a->type != kTblLogical) fail(kTblMixedTypes);
      return make(Op::Not, kTblLogical, std::move(a));
    }
    return compare();
  }

  // Only looks at the current token and does not move past it, which lets compare call it a second
  // time to detect a chained comparison.
  bool relop(Op& op) {
    static const std::pair<const char*, Op> syms[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"<", Op::Lt},
                                                      {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
    static const std::pair<const char*, Op> keys[] = {{"EQ", Op::Eq}, {"NE", Op::Ne}, {"LT", Op::Lt},
                                                      {"LE", Op::Le}, {"GT", Op::Gt}, {"GE", Op::Ge}};
    for (auto& [t, o] : syms)
      if (isSym(t)) return op = o, true;
    for (auto& [t, o] : keys)
      if (isKey(t)) return op = o, true;
    return false;
  }

  // At most one comparison per level. Operands must be of the same type, and the result is logical
  // whatever they were.
  std::unique_ptr<Node> compare() {
    auto n = additive();
    Op op{};
    if (status == 0 && n && relop(op)) {
      advance();
      auto b = additive();
      if (!b) return nullptr;
      if (n->type != b->type) fail(kTblMixedTypes);
      // Logical values compare only for equality.
      if (n->type == kTblLogical && op != Op::Eq && op != Op::Ne) fail(kTblMixedTypes);
      n = make(op, kTblLogical, std::move(n), std::move(b));
      if (relop(op)) fail(kTblSyntax);  // a = b = c
    }
    return n;
  }

  std::unique_ptr<Node> arith(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    if (!a || !b) return nullptr;
    if (a->type != kTblNumeric || b->type != kTblNumeric) fail(kTblMixedTypes);
    return make(op, kTblNumeric, std::move(a), std::move(b));
  }

  // The loop builds from the left: "10 - 4 - 3" becomes (10 - 4) - 3, which is 3. term does the
  // same for * and /.
  std::unique_ptr<Node> additive() {
    auto n = term();
    while (status == 0 && (isSym("+") || isSym("-"))) {
      Op op = isSym("+") ? Op::Add : Op::Sub;
      advance();
      n = arith(op, std::move(n), term());
    }
    return n;
  }

  std::unique_ptr<Node> term() {
    auto n = unary();
    while (status == 0 && (isSym("*") || isSym("/"))) {
      Op op = isSym("*") ? Op::Mul : Op::Div;
      advance();
      n = arith(op, std::move(n), unary());
    }
    return n;
  }

  // The sign is applied outside a power: "-2 ** 2" is -(2 ** 2), which is -4. A plus sign makes no
  // node but still requires a numeric operand.
  std::unique_ptr<Node> unary() {
    if (isSym("+") || isSym("-")) {
      bool neg = isSym("-");
      advance();
      auto a = unary();
      if (!a) return nullptr;
      if (a->type != kTblNumeric) fail(kTblMixedTypes);
      return neg ? make(Op::Neg, kTblNumeric, std::move(a)) : std::move(a);
    }
    return power();
  }

  // The exponent is read by unary, which allows a sign in "2 ** -1" and, by coming back here,
  // groups from the right: "2 ** 3 ** 2" is 2 ** 9, which is 512.
  std::unique_ptr<Node> power() {
    auto n = primary();
    if (status == 0 && n && isSym("**")) {
      advance();
      n = arith(Op::Pow, std::move(n), unary());  // right-associative
    }
    return n;
  }

  // Reads a constant or a parenthesised expression. The check at the top matters when advance has
  // failed on an unclosed quote, leaving a status but only an End token.
  std::unique_ptr<Node> primary() {
    if (status != 0) return nullptr;
    auto n = std::make_unique<Node>();
    switch (tok_.kind) {
      case Token::Num:
        n->op = Op::Num;
        n->type = kTblNumeric;
        n->num = tok_.num;
        // The position is counted in the text given to the parser. A sign is not part of it, as it
        // is a Neg node of its own.
        n->from = static_cast<int32_t>(tok_.from);
        n->length = static_cast<int32_t>(tok_.to - tok_.from);
        break;
      case Token::Chr:
        n->op = Op::Chr;
        n->type = kTblCharacter;
        n->text = tok_.text;
        break;
      case Token::Word: {
        std::string u = upper(tok_.text);
        static const char* const reserved[] = {"AND", "OR", "XOR", "NOT", "EQ", "NE",
                                               "LT",  "LE", "GT",  "GE"};
        // An operator word cannot stand as an operand unless quoted: 'AND' arrives as a Chr token
        // and is not tested here.
        for (const char* r : reserved)
          if (u == r) return fail(kTblSyntax), nullptr;
        // from stays -1 for these, which keeps them out of the list made by numbersOf although
        // they are Num nodes.
        if (u == ".TRUE." || u == ".FALSE.") {
          n->op = Op::Num;
          n->type = kTblLogical;
          n->num = u == ".TRUE." ? 1.0 : 0.0;
        } else {
          n->op = Op::Chr;
          n->type = kTblCharacter;
          n->text = tok_.text;
        }
        break;
      }
      case Token::Sym:
        if (tok_.text == "(") {
          advance();
          auto inner = orExpr();
          // A missing ")" is a syntax error, but if the inside failed first, fail keeps that
          // earlier status. Parentheses leave no node; the inner tree is returned as it is.
          if (!inner || !isSym(")")) return fail(kTblSyntax), nullptr;
          advance();
          return inner;
        }
        return fail(kTblSyntax), nullptr;
      case Token::End:
        return fail(kTblSyntax), nullptr;
    }
    advance();
    return n;
  }
};

struct Value {
  double num = 0;
  std::string text;
};

// Works from the leaves up and returns the first non-zero status. A result goes into out.num, or
// into out.text for a character constant; logical results are 1.0 or 0.0.
int32_t eval(const Node& n, Value& out) {
  if (n.op == Op::Num) return out.num = n.num, 0;
  if (n.op == Op::Chr) return out.text = n.text, 0;
  Value a, b;
  if (int32_t st = eval(*n.a, a)) return st;
  // Both operands are evaluated before the operator is looked at, so AND and OR do not stop early:
  // "1 = 2 AND 1 / 0 = 1" reports a division by zero.
  if (n.b) {
    if (int32_t st = eval(*n.b, b)) return st;
  }
  auto truth = [](bool t) { return t ? 1.0 : 0.0; };
  if (n.op >= Op::Eq) {
    int c = 0;
    if (n.a->type == kTblCharacter) {
      // Trailing blanks do not count, so ROADS equals 'ROADS  '. Case does.
      c = rtrim(a.text).compare(rtrim(b.text));
    } else {
      c = a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
    }
    switch (n.op) {
      case Op::Eq: out.num = truth(c == 0); break;
      case Op::Ne: out.num = truth(c != 0); break;
      case Op::Lt: out.num = truth(c < 0); break;
      case Op::Le: out.num = truth(c <= 0); break;
      case Op::Gt: out.num = truth(c > 0); break;
      default: out.num = truth(c >= 0); break;
    }
    return 0;
  }
  switch (n.op) {
    case Op::And: out.num = truth(a.num == 1.0 && b.num == 1.0); break;
    case Op::Or: out.num = truth(a.num == 1.0 || b.num == 1.0); break;
    case Op::Xor: out.num = truth((a.num == 1.0) != (b.num == 1.0)); break;
    case Op::Not: out.num = truth(a.num != 1.0); break;
    case Op::Neg: out.num = -a.num; break;
    case Op::Add: out.num = a.num + b.num; break;
    case Op::Sub: out.num = a.num - b.num; break;
    case Op::Mul: out.num = a.num * b.num; break;
    case Op::Div:
      if (b.num == 0) return kTblDivideByZero;
      out.num = a.num / b.num;
      break;
    case Op::Pow:
      out.num = std::pow(a.num, b.num);
      // pow gives NaN for a negative base with a fractional exponent, such as (-8) ** 0.5.
      if (std::isnan(out.num)) return kTblInvalid;
      break;
    default: break;
  }
  return 0;
}

const char* statusText(int32_t st) {
  switch (st) {
    case kTblSyntax: return "Invalid expression";
    case kTblMixedTypes: return "Operand types do not match in expression";
    case kTblDivideByZero: return "Division by zero in expression";
    case kTblInvalid: return "Undefined result in expression";
    case kTblNoTable: return "No table open for expression";
    case kTblCharResult: return "Character expression has no numeric value";
    default: return "Invalid expression handle";
  }
}

}  // namespace

GAV_REGISTER_RESET("table expressions", tblexprReset);

void TBLTRN(CText expression, int32_t channel, int32_t& handle, int32_t& type, int32_t& status) {
  handle = 0;
  type = 0;
  std::string text = Field::str(expression);
  // Refused before parsing, so even a valid expression gives kTblNoTable for another channel.
  if (channel != -1) {
    status = kTblNoTable;
    report(std::string(statusText(status)) + ": " + text);
    return;
  }
  Parser p(text);
  auto tree = p.parse();
  status = p.status;
  if (status != 0 || !tree) {
    if (status == 0) status = kTblSyntax;
    report(std::string(statusText(status)) + ": " + text);
    return;
  }
  Store& s = store();
  type = tree->type;
  handle = s.next++;
  s.trees[handle] = std::move(tree);
}

// Numeric and logical trees both leave their result in num. A character tree is refused before
// evaluation, and value stays 0 on every failure.
void TBLEVL(int32_t handle, std::span<const char> /*record*/, double& value, int32_t& status) {
  value = 0;
  auto it = store().trees.find(handle);
  if (it == store().trees.end()) {
    status = kTblBadHandle;
  } else if (it->second->type == kTblCharacter) {
    status = kTblCharResult;
  } else {
    Value v;
    status = eval(*it->second, v);
    if (status == 0) value = v.num;
  }
  if (status != 0) report(statusText(status));
}

void tblEvalText(int32_t handle, std::string& value, int32_t& status) {
  value.clear();
  auto it = store().trees.find(handle);
  if (it == store().trees.end()) {
    status = kTblBadHandle;
  } else if (it->second->type != kTblCharacter) {
    status = kTblMixedTypes;
  } else {
    Value v;
    status = eval(*it->second, v);
    if (status == 0) value = rtrim(v.text);
  }
  if (status != 0) report(statusText(status));
}

// The hash picks one of 16 slots, and the full text is compared as well because different texts
// can share a slot. A new text in an occupied slot releases the handle held there.
void tblTranslateKept(CText expression, int32_t& handle, int32_t& type, int32_t& status) {
  std::string_view text = Field::view(expression);
  auto& kept = store().kept[std::hash<std::string_view>{}(text) % store().kept.size()];
  if (kept.handle != 0 && kept.text == text) {
    handle = kept.handle;
    type = kept.type;
    status = 0;
    return;
  }
  TBLTRN(expression, -1, handle, type, status);
  // A failed translation leaves the slot as it was, so the text kept there can still be found.
  if (status != 0) return;
  // For a slot not used before this is handle 0, which is never given out, so nothing is erased.
  TBLCLE(kept.handle);
  kept.text.assign(text);
  kept.handle = handle;
  kept.type = type;
}

void TBLCLE(int32_t handle) {
  store().trees.erase(handle);
  store().numbers.erase(handle);
}

namespace {
// The numbers written in the text of a tree, in the order they stand there.
void numbersOf(Node& n, std::vector<Node*>& out) {
  // Numbers are leaves and the left operand is visited before the right, so the order is that of
  // the text.
  if (n.op == Op::Num && n.from >= 0) out.push_back(&n);
  if (n.a) numbersOf(*n.a, out);
  if (n.b) numbersOf(*n.b, out);
}
}  // namespace

// Remembers the nodes for tblSetNumbers as well as returning them. For "3 - -2" it gives 3 at
// position 0 and 2 at position 5, each of length 1. After tblSetNumbers the values are the new
// ones, but positions and lengths still refer to the original text.
std::vector<TblNumber> tblNumbers(int32_t handle) {
  std::vector<TblNumber> out;
  Store& s = store();
  auto it = s.trees.find(handle);
  if (it == s.trees.end()) return out;
  std::vector<Node*>& nodes = s.numbers[handle];
  nodes.clear();
  numbersOf(*it->second, nodes);
  for (const Node* n : nodes) out.push_back({n->from, n->length, n->num});
  return out;
}

// Works without an earlier tblNumbers call by making the list itself. The values go to the nodes
// without their signs: giving 5 to the number of "-2" makes the expression -5.
bool tblSetNumbers(int32_t handle, std::span<const double> values) {
  Store& s = store();
  auto it = s.numbers.find(handle);
  if (it == s.numbers.end()) {
    if (s.trees.find(handle) == s.trees.end()) return false;
    tblNumbers(handle);
    it = s.numbers.find(handle);
  }
  // Checked before anything is written, so a wrong count leaves the tree unchanged.
  if (it->second.size() != values.size()) return false;
  for (std::size_t k = 0; k < values.size(); ++k) it->second[k]->num = values[k];
  return true;
}

void TBLGAG(int32_t gag) { store().gagged = gag != 0; }
