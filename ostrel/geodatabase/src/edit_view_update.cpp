// Recognising the one update form and handing its runs to the table. The
// reading of the text is deliberately narrow: any token it does not know
// (an expression, a comment, a numbered or named parameter, a schema
// name, a conflict clause, RETURNING) leaves the statement to SQLite, and
// what SQLite prepared must agree with what was read.
#include "edit_view_update.h"

#include "geodatabase/change_tracking.h"
#include "geodatabase/database.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/table.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

struct Token {
  enum Kind : unsigned char { name, equals, comma, parameter, semicolon };
  Kind kind = name;
  // A name without its quotes.
  std::string text;
  bool quoted = false;
};

bool is_space(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// ASCII only, whatever the locale: a name with other bytes is left to SQLite.
bool is_letter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
  return c >= '0' && c <= '9';
}

bool starts_name(char c)
{
  return is_letter(c) || c == '_';
}

bool continues_name(char c)
{
  return is_letter(c) || is_digit(c) || c == '_' || c == '$';
}

// A quoted name from its opening quote at `at`; `at` ends past the closing
// one. Doubled closing quotes stand for one, except inside brackets.
std::optional<std::string> quoted_name(const std::string& sql, std::size_t& at)
{
  const char close = sql[at] == '[' ? ']' : sql[at];
  const bool doubles = close != ']';
  std::string text;
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] != close) {
      text += sql[i];
      continue;
    }
    if (doubles && i + 1 < sql.size() && sql[i + 1] == close) {
      text += close;
      ++i;
      continue;
    }
    at = i + 1;
    return text;
  }
  return std::nullopt;
}

// The tokens of the text; empty at the first character outside them.
std::vector<Token> tokens_of(const std::string& sql)
{
  std::vector<Token> tokens;
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    if (is_space(c)) {
      ++at;
      continue;
    }
    Token token;
    if (starts_name(c)) {
      const std::size_t begin = at;
      while (at < sql.size() && continues_name(sql[at]))
        ++at;
      token.text = sql.substr(begin, at - begin);
    } else if (c == '"' || c == '[' || c == '`') {
      std::optional<std::string> text = quoted_name(sql, at);
      if (!text || text->empty())
        return {};
      token.text = std::move(*text);
      token.quoted = true;
    } else if (c == '=' || c == ',' || c == ';' || c == '?') {
      token.kind = c == '='   ? Token::equals
                   : c == ',' ? Token::comma
                   : c == ';' ? Token::semicolon
                              : Token::parameter;
      ++at;
      // "==", "?1": forms of their own.
      if (at < sql.size() && (sql[at] == '=' || is_digit(sql[at])))
        return {};
    } else {
      return {};
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool is_keyword(const Token& token, const char* word)
{
  if (token.kind != Token::name || token.quoted)
    return false;
  const std::string& text = token.text;
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i)
    if (i >= text.size() || (text[i] | 0x20) != word[i])
      return false;
  return i == text.size();
}

// The name at `at` followed by "= ?", `at` moved past them.
bool assignment(const std::vector<Token>& tokens, std::size_t& at, std::string& name)
{
  if (at + 3 > tokens.size() || tokens[at].kind != Token::name ||
      tokens[at + 1].kind != Token::equals || tokens[at + 2].kind != Token::parameter)
    return false;
  name = tokens[at].text;
  at += 3;
  return true;
}

constexpr char view_suffix[] = "_evw";

} // namespace

std::unique_ptr<Edit_view_update> Edit_view_update::recognise(const std::string& sql,
                                                              sqlite3_stmt* statement)
{
  // Most texts are told apart by their first word.
  std::size_t first = 0;
  while (first < sql.size() && is_space(sql[first]))
    ++first;
  if (statement == nullptr || sql.size() - first < 6 ||
      !is_keyword(Token{Token::name, sql.substr(first, 6), false}, "update"))
    return nullptr;
  const std::vector<Token> tokens = tokens_of(sql);
  if (tokens.size() < 3 || !is_keyword(tokens[0], "update") || tokens[1].kind != Token::name ||
      !is_keyword(tokens[2], "set"))
    return nullptr;
  std::size_t at = 3;
  std::vector<std::string> columns;
  std::string column;
  for (;;) {
    if (!assignment(tokens, at, column))
      return nullptr;
    const bool seen = std::any_of(columns.begin(), columns.end(), [&](const std::string& earlier) {
      return names_equal(earlier, column);
    });
    if (seen)
      return nullptr;
    columns.push_back(column);
    if (at < tokens.size() && tokens[at].kind == Token::comma) {
      ++at;
      continue;
    }
    break;
  }
  std::string object_id;
  if (at >= tokens.size() || !is_keyword(tokens[at], "where") ||
      !assignment(tokens, ++at, object_id))
    return nullptr;
  if (at < tokens.size() && tokens[at].kind == Token::semicolon)
    ++at;
  if (at != tokens.size())
    return nullptr;

  // What SQLite made of the text must be that update and nothing more.
  const int parameters = sqlite3_bind_parameter_count(statement);
  if (sqlite3_stmt_readonly(statement) != 0 || sqlite3_stmt_isexplain(statement) != 0 ||
      sqlite3_column_count(statement) != 0 || parameters != static_cast<int>(columns.size()) + 1)
    return nullptr;
  for (int i = 1; i <= parameters; ++i)
    if (sqlite3_bind_parameter_name(statement, i) != nullptr)
      return nullptr;
  const std::string& view = tokens[1].text;
  if (view.size() <= sizeof(view_suffix) - 1 ||
      !names_equal(view.substr(view.size() - (sizeof(view_suffix) - 1)), view_suffix))
    return nullptr;
  // The names were resolved by SQLite as it prepared the statement; which
  // table's they are is told when the table is found.
  return std::unique_ptr<Edit_view_update>(new Edit_view_update(
      sqlite3_db_handle(statement), view, std::move(columns), std::move(object_id)));
}

Edit_view_update::Edit_view_update(sqlite3* handle, std::string view,
                                   std::vector<std::string> columns, std::string object_id)
    : handle_(handle), view_(std::move(view)), columns_(std::move(columns)),
      object_id_(std::move(object_id)), values_(columns_.size() + 1)
{
}

Edit_view_update::~Edit_view_update()
{
  sqlite3_finalize(no_change_);
}

Edit_view_update::Value* Edit_view_update::value_(int index)
{
  if (index < 1 || static_cast<std::size_t>(index) > values_.size())
    return nullptr;
  return &values_[static_cast<std::size_t>(index) - 1];
}

void Edit_view_update::bound_null(int index)
{
  if (Value* value = value_(index))
    value->kind = Value::null;
}

void Edit_view_update::bound_integer(int index, long long number)
{
  if (Value* value = value_(index)) {
    value->kind = Value::integer;
    value->integer_value = number;
  }
}

void Edit_view_update::bound_real(int index, double number)
{
  if (Value* value = value_(index)) {
    value->kind = Value::real;
    value->real_value = number;
  }
}

void Edit_view_update::bound_text(int index, const char* data, std::size_t size)
{
  if (Value* value = value_(index)) {
    value->kind = Value::text;
    value->bytes.assign(data, size);
  }
}

void Edit_view_update::bound_blob(int index, const unsigned char* data, std::size_t size)
{
  if (Value* value = value_(index)) {
    value->kind = Value::blob;
    value->bytes.assign(reinterpret_cast<const char*>(data), size);
  }
}

void Edit_view_update::bound_unknown(int index)
{
  if (Value* value = value_(index))
    value->kind = Value::unknown;
}

void Edit_view_update::cleared()
{
  for (Value& value : values_)
    value.kind = Value::null;
}

bool Edit_view_update::find_table_(Database& db)
{
  if (table_sought_)
    return table_ != nullptr && !table_->is_closed_();
  table_sought_ = true;
  std::shared_ptr<Table> table;
  // Whatever keeps the table from opening leaves the statement to SQLite.
  try {
    // The view's text names its table; a view of another writer's text is
    // taken for the one of its name.
    const std::string read = table_of_edit_view(db, view_);
    table = read.empty() ? db.open<Table>(view_.substr(0, view_.size() - (sizeof(view_suffix) - 1)))
                         : db.open<Table>(held_name(read));
    // The view of a name cut to the same as another's is that table's.
    if (!table->describe().get_change_tracked() ||
        !names_equal(find_table_view(db, table->describe().get_name()), view_))
      return false;
  } catch (const std::exception&) {
    return false;
  }
  const Table_definition& definition = table->describe();
  const std::string oid = unquote_name(definition.get_field_name(Value_type::OID));
  if (oid.empty() || !names_equal(oid, object_id_))
    return false;
  std::vector<std::string> fields;
  for (const std::string& column : columns_) {
    const std::vector<Field_definition>& all = definition.get_fields_();
    const auto field = std::find_if(all.begin(), all.end(), [&](const Field_definition& f) {
      return names_equal(unquote_name(f.get_name()), column);
    });
    // The trigger keeps the object id whatever is set; left to it.
    if (field == all.end() || field->get_type() == Value_type::OID)
      return false;
    fields.push_back(unquote_name(field->get_name()));
  }
  // A delete of no row opens no cursor, where an update of none opens the
  // table's and its indexes'.
  const std::string sql = "delete from " + quote_name(definition.get_name()) + " where 0";
  if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &no_change_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(no_change_);
    no_change_ = nullptr;
    return false;
  }
  fields_ = std::move(fields);
  table_ = std::move(table);
  return true;
}

bool Edit_view_update::run(Database& db)
{
  // The table's two writes are one change only inside the caller's
  // transaction, which SQLite must still have open (a rollback raised by a
  // trigger ends it under the database's feet).
  if (!db.in_transaction() || sqlite3_get_autocommit(handle_) != 0)
    return false;
  const Value& object_id = values_.back();
  if (object_id.kind != Value::integer)
    return false;
  for (const Value& value : values_)
    if (value.kind == Value::unknown)
      return false;
  if (!find_table_(db))
    return false;
  try {
    Database_command* const store =
        table_->version_update_command_(fields_, object_id.integer_value);
    if (store == nullptr)
      return false;
    for (std::size_t i = 0; i + 1 < values_.size(); ++i) {
      const Value& value = values_[i];
      const int index = static_cast<int>(i) + 1;
      switch (value.kind) {
      case Value::integer:
        store->bind(index, value.integer_value);
        break;
      case Value::real:
        store->bind(index, value.real_value);
        break;
      case Value::text:
        store->bind_kept_text(index, value.bytes.data(), value.bytes.size());
        break;
      case Value::blob:
        blob_room_.assign(value.bytes.begin(), value.bytes.end());
        store->bind(index, blob_room_);
        break;
      case Value::null:
      case Value::unknown:
        // The kept statement comes with its new values unbound.
        break;
      }
    }
    store->bind(static_cast<int>(values_.size()), object_id.integer_value);
    // A refused version is undone; the statement then meets the same
    // refusal and reports it as the trigger does.
    table_->update_version_();
  } catch (const std::exception&) {
    return false;
  }
  sqlite3_step(no_change_);
  sqlite3_reset(no_change_);
  return true;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
