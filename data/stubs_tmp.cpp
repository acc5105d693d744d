// Temporary bodies so that the interface links while the behaviour is written.
#include <stdexcept>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/errors.h"
#include "data/providers/odbc/odbc_provider.h"
#include "data/providers/odbc/sql_server_connection_string.h"
#include "data/providers/sqlite/sqlite_provider.h"
#include "data/query.h"
#include "data/sql_statement.h"

namespace data {
namespace {
[[noreturn]] void notYet() {
  // Being [[noreturn]] lets each value-returning function below end with this call and no return
  // statement. Callers get a DataError, the same type as other data failures, so Query::running
  // still adds the query's name and statement when the call happens inside one of its steps.
  throw DataError("not implemented yet");
}
}  // namespace

ColumnInfo columnFromDeclaredType(std::string, std::string_view) {
  notYet();
}
Connection::~Connection() = default;
void Connection::connect() {
  notYet();
}
void Connection::connectOdbc(const std::string&, bool) {
  notYet();
}
void Connection::disconnect() {}
ProviderSession& Connection::session() {
  notYet();
}
void Connection::executeScript(const std::string&) {
  notYet();
}
// Hands out id 0 for every listener and keeps none, so no close callback is ever called through
// here.
uint64_t Connection::addCloseListener(CloseListener) {
  return 0;
}
void Connection::removeCloseListener(uint64_t) {}

std::string joinLines(const std::vector<std::string>&) {
  notYet();
}
std::vector<std::string> scanParameterNames(std::string_view) {
  notYet();
}
PositionalStatement toPositional(std::string_view) {
  notYet();
}
std::string addCondition(std::string_view, std::string_view) {
  notYet();
}
std::string firstTableAlias(std::string_view) {
  notYet();
}
bool isPlainIdentifier(std::string_view) {
  notYet();
}

// Keeps no names, so find reports every parameter as absent.
void Parameters::reset(const std::vector<std::string>&) {}
Parameter& Parameters::byName(std::string_view) {
  notYet();
}
const Parameter& Parameters::byName(std::string_view) const {
  notYet();
}
Parameter* Parameters::find(std::string_view) {
  return nullptr;
}
const Parameter* Parameters::find(std::string_view) const {
  return nullptr;
}
bool sameName(std::string_view, std::string_view) {
  notYet();
}

GeneratedStatement generateInsert(const UpdateSpec&, const std::vector<NamedValue>&) {
  notYet();
}
GeneratedStatement generateUpdate(const UpdateSpec&, const std::vector<NamedValue>&,
                                  const std::vector<NamedValue>&) {
  notYet();
}
GeneratedStatement generateDelete(const UpdateSpec&, const std::vector<NamedValue>&) {
  notYet();
}

// A Field holds only its dataset and index and forwards each call, so it is usable only while that
// dataset lives and the index stays in range.
const FieldDef& Field::def() const {
  return dataset_->fieldDef(index_);
}
Value Field::value() const {
  return dataset_->value(index_);
}
void Field::setValue(const Value& v) const {
  dataset_->setValue(index_, v);
}

Dataset::Dataset() = default;
Dataset::~Dataset() = default;
void Dataset::open() {
  notYet();
}
void Dataset::close() {}
void Dataset::refresh() {
  notYet();
}
void Dataset::addLookupField(LookupFieldDef) {}
// A negative index is what callers such as keyFieldIndexes and fillNewRow take as "no such field".
int Dataset::fieldIndex(std::string_view) const {
  return -1;
}
std::optional<Field> Dataset::findField(std::string_view) {
  return std::nullopt;
}
Field Dataset::fieldByName(std::string_view) {
  notYet();
}
Value Dataset::value(int) const {
  return {};
}
Value Dataset::valueAt(int, int) const {
  return {};
}
void Dataset::setValue(int, const Value&) {
  notYet();
}
void Dataset::first() {}
void Dataset::prior() {}
void Dataset::next() {}
void Dataset::last() {}
void Dataset::moveTo(int) {}
bool Dataset::locate(std::string_view, const Value&) {
  return false;
}
int Dataset::recNo() const {
  return 0;
}
// Reports every dataset as read-only.
bool Dataset::canModify() const {
  return false;
}
void Dataset::edit() {
  notYet();
}
void Dataset::insert() {
  notYet();
}
void Dataset::append() {
  notYet();
}
void Dataset::post() {
  notYet();
}
void Dataset::cancel() {}
void Dataset::remove() {
  notYet();
}
bool Dataset::modified() const {
  return false;
}
void Dataset::setFilter(std::optional<ContainsFilter>) {}
void Dataset::setFiltered(bool) {}
void Dataset::setSortOrder(std::vector<SortKey>) {}
int Dataset::requireField(std::string_view) const {
  notYet();
}
// Does nothing, so a master change never re-reads rows here.
void Dataset::refetch() {}

void DataSource::setDataset(Dataset* dataset) {
  dataset_ = dataset;
}
void DataSource::setFieldValue(std::string_view, const Value&) {
  notYet();
}

// Only stores the connection: no close listener is registered and no connection lifetime is kept.
Query::Query(Connection& connection) : connection_(&connection) {}
Query::~Query() = default;
// Stores the lines without closing the query or rescanning the parameters.
void Query::setSql(std::vector<std::string> lines) {
  sql_ = std::move(lines);
}
std::string Query::effectiveSql() const {
  notYet();
}
void Query::setMasterLink(MasterLink link) {
  // Stores the link without comparing the field counts, subscribing to the master or fetching
  // again.
  masterLink_ = std::move(link);
}
int64_t Query::execSql() {
  notYet();
}
bool Query::canModify() const {
  // False regardless of the update spec, so no write path is offered.
  return false;
}
Dataset::Fetched Query::fetchRows() {
  notYet();
}
void Query::writeInsert(std::vector<Value>&) {
  notYet();
}
void Query::writeUpdate(const std::vector<Value>&, std::vector<Value>&) {
  notYet();
}
void Query::writeDelete(const std::vector<Value>&) {
  notYet();
}
std::vector<int> Query::keyFieldIndexes() const {
  // An empty list, the same result keyFieldIndexes gives when a key field is not among the
  // columns.
  return {};
}
void Query::fillNewRow() {}
void Query::afterFieldsKnown() {}

namespace sqlite {
// Takes only the database path; every call throws DataError before anything is opened.
std::unique_ptr<ProviderSession> open(const std::string&) {
  notYet();
}
}  // namespace sqlite
namespace odbc {
std::unique_ptr<ProviderSession> open(const std::string&, IdentityDialect, int) {
  notYet();
}
std::string quoteConnectionValue(std::string_view) {
  notYet();
}
std::string sqlServerConnectionString(const SqlServerSettings&) {
  notYet();
}
}  // namespace odbc

}  // namespace data
