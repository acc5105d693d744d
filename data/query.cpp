#include "data/query.h"

#include "data/data_source.h"
#include "data/errors.h"
#include "data/sql_statement.h"
#include "data/transaction.h"

namespace data {
namespace {

// Marks the columns our generated statements use to find a re-read row.
constexpr const char* kRefreshKeyPrefix = "refresh_key_";

}  // namespace

template <class Step>
auto Query::running(const std::string& sql, Step&& step) {
  try {
    return step();
  } catch (ConstraintError& error) {
    // Told as the user knows the column: the first dataset to see the error
    // is the one whose statement named it.
    if (!error.hasOrigin() && !error.column().empty()) {
      const int index = fieldIndex(error.column());
      error.describeColumn(displayLabel(error.column()), index < 0 ? 0 : fieldDef(index).size);
    }
    error.setOrigin(name(), sql);
    throw;
  } catch (DataError& error) {
    error.setOrigin(name(), sql);
    throw;
  }
}

Query::Query(Connection& connection)
    : connection_(&connection), connectionLifetime_(connection.lifetime()) {
  closeListener_ = connection.addCloseListener([this] { close(); });
}

Query::~Query() {
  if (unsubscribeMaster_) unsubscribeMaster_();
  if (!connectionLifetime_.expired()) connection_->removeCloseListener(closeListener_);
}

void Query::setSql(std::vector<std::string> lines) {
  close();
  sql_ = std::move(lines);
  rescanParameters();
}

std::string Query::effectiveSql() const {
  std::string sql = joinLines(sql_);
  if (!masterLink_ || masterLink_->detailFields.empty()) return sql;
  const std::string alias = firstTableAlias(sql);
  std::string condition;
  for (const auto& field : masterLink_->detailFields) {
    if (!isPlainIdentifier(field)) throw DataError("Invalid detail field name: " + field);
    if (!condition.empty()) condition += " AND ";
    condition += (alias.empty() ? "" : alias + ".") + field + " = :" + field;
  }
  return addCondition(sql, condition);
}

void Query::rescanParameters() {
  params_.reset(scanParameterNames(effectiveSql()));
}

void Query::setMasterLink(MasterLink link) {
  if (link.masterFields.size() != link.detailFields.size())
    throw DataError("Master and detail fields differ in number");
  if (unsubscribeMaster_) unsubscribeMaster_();
  unsubscribeMaster_ = nullptr;
  masterLink_ = std::move(link);
  lastMasterValues_.clear();
  rescanParameters();
  if (masterLink_->master) {
    const ObserverId id = masterLink_->master->subscribe([this](DataChange change) {
      if (change == DataChange::CurrentRow || change == DataChange::Data) masterChanged();
    });
    unsubscribeMaster_ = masterLink_->master->unsubscriber(id);
  }
  if (active()) refetch();
}

void Query::masterChanged() {
  if (!active() || !masterLink_) return;
  if (masterKey() == lastMasterValues_) return;
  try {
    refetch();
  } catch (...) {
    // The master has moved already. A pending row that could not be posted
    // (a check refused it, the database did) is dropped, so that the rows
    // shown are the new master's; the reason still reaches the caller.
    if (state() != DatasetState::Edit && state() != DatasetState::Insert) throw;
    cancel();
    refetch();
    throw;
  }
}

std::vector<Value> Query::masterKey() const {
  // The master's row as stored: a key typed but not posted, or a master row
  // still being inserted, names no saved rows of the detail.
  std::vector<Value> key;
  const Dataset* master = masterLink_->master ? masterLink_->master->dataset() : nullptr;
  for (const auto& field : masterLink_->masterFields)
    key.push_back(master && master->active() ? master->savedValue(field) : Value());
  return key;
}

bool Query::masterKeyPending() const {
  if (!masterLink_ || !masterLink_->master || !masterLink_->master->dataset()) return false;
  const Dataset& master = *masterLink_->master->dataset();
  if (master.state() == DatasetState::Insert) return true;
  if (master.state() != DatasetState::Edit) return false;
  for (const auto& field : masterLink_->masterFields)
    if (master.value(field) != master.savedValue(field)) return true;
  return false;
}

std::vector<Value> Query::bindValues(const std::vector<std::string>& order) const {
  std::vector<Value> values;
  values.reserve(order.size());
  for (const auto& name : order) values.push_back(params_.value(name));
  return values;
}

Dataset::Fetched Query::fetchRows() {
  if (masterLink_) {
    // An empty or closed master fetches nothing: its key reads as null.
    lastMasterValues_ = masterKey();
    for (size_t i = 0; i < lastMasterValues_.size(); ++i)
      params_.setValue(masterLink_->detailFields[i], lastMasterValues_[i]);
  }
  const PositionalStatement statement = toPositional(effectiveSql());
  ResultSet result = running(statement.sql, [&] {
    return connection_->session().query(statement.sql, bindValues(statement.parameterOrder));
  });
  Fetched fetched;
  fetched.fields.reserve(result.columns.size());
  for (auto& column : result.columns)
    fetched.fields.push_back(
        {std::move(column.name), column.type, column.size, FieldKind::Data, false});
  fetched.rows = std::move(result.rows);
  return fetched;
}

void Query::afterFieldsKnown() {
  if (updateSpec_.table.empty()) return;
  // Only the declared table's writable columns may change; joined columns
  // and a generated key are read-only.
  for (int i = 0; i < fieldCount(); ++i) {
    FieldDef& def = mutableFieldDef(i);
    if (def.kind != FieldKind::Data) continue;
    bool writable = false;
    for (const auto& name : updateSpec_.writableFields)
      writable = writable || sameName(name, def.name);
    def.readOnly = !writable;
  }
}

bool Query::canModify() const {
  return Dataset::canModify() && !updateSpec_.table.empty();
}

std::vector<int> Query::keyFieldIndexes() const {
  std::vector<int> indexes;
  for (const auto& key : updateSpec_.keyFields) {
    const int index = fieldIndex(key);
    if (index < 0) return {};
    indexes.push_back(index);
  }
  return indexes;
}

std::vector<NamedValue> Query::keyValues(const std::vector<Value>& values) const {
  std::vector<NamedValue> key;
  for (const auto& name : updateSpec_.keyFields)
    key.push_back({name, values.at(requireField(name))});
  return key;
}

std::vector<NamedValue> Query::asReadValues(const std::vector<Value>& values) const {
  // The columns this query writes are the table's own for certain (joined
  // columns may come from anywhere); a change to any of them by another
  // session makes our write one that was not seen.
  std::vector<NamedValue> asRead;
  for (const auto& name : updateSpec_.writableFields) {
    const int index = fieldIndex(name);
    if (index < 0 || fieldDef(index).kind != FieldKind::Data) continue;
    bool isKey = false;
    for (const auto& key : updateSpec_.keyFields) isKey = isKey || sameName(key, name);
    if (!isKey) asRead.push_back({name, values.at(index)});
  }
  return asRead;
}

void Query::writeInsert(std::vector<Value>& values) {
  std::vector<NamedValue> named;
  for (const auto& name : updateSpec_.writableFields) {
    const int index = fieldIndex(name);
    if (index >= 0 && fieldDef(index).kind == FieldKind::Data)
      named.push_back({name, values[index]});
  }
  const GeneratedStatement insert = generateInsert(updateSpec_, named);
  std::optional<Transaction> transaction;
  if (events.duringWrite) transaction.emplace(*connection_);
  running(insert.sql, [&] {
    ProviderSession& session = connection_->session();
    if (updateSpec_.identityKey && updateSpec_.keyFields.size() == 1) {
      const Value id = session.insertReturningIdentity(insert.sql, insert.params);
      const int keyIndex = requireField(updateSpec_.keyFields[0]);
      values[keyIndex] = id.convertedTo(fieldDef(keyIndex).type);
    } else {
      session.execute(insert.sql, insert.params);
    }
  });
  if (transaction) {
    events.duringWrite(*this, {RowWriteKind::Insert, {}, values});
    transaction->commit();
  }
  if (!updateSpec_.refreshAfterInsert) return;

  // Read the new row back through the query's own statement, so that joined
  // columns and database defaults show; keep the row as posted when the
  // statement's other conditions leave it out.
  const std::string sql = joinLines(sql_);
  const std::string alias = firstTableAlias(sql);
  std::string condition;
  std::vector<std::pair<std::string, Value>> keyParams;
  for (size_t i = 0; i < updateSpec_.keyFields.size(); ++i) {
    const std::string& key = updateSpec_.keyFields[i];
    if (!isPlainIdentifier(key)) throw DataError("Invalid key field name: " + key);
    const std::string param = kRefreshKeyPrefix + std::to_string(i);
    if (!condition.empty()) condition += " AND ";
    condition += (alias.empty() ? "" : alias + ".") + key + " = :" + param;
    keyParams.emplace_back(param, values.at(requireField(key)));
  }
  const PositionalStatement statement = toPositional(addCondition(effectiveSql(), condition));
  std::vector<Value> bound;
  for (const auto& name : statement.parameterOrder) {
    bool found = false;
    for (const auto& [param, value] : keyParams)
      if (sameName(param, name)) bound.push_back(value), found = true;
    if (!found) bound.push_back(params_.value(name));
  }
  // The row is stored by now: a failing re-read must not make the post look
  // failed, or the user's retry would store the line a second time. The row
  // keeps its values as posted and shows as stored at the next refresh.
  try {
    ResultSet reread = connection_->session().query(statement.sql, bound);
    if (reread.rows.size() == 1 && reread.rows[0].size() <= values.size())
      for (size_t i = 0; i < reread.rows[0].size(); ++i) values[i] = reread.rows[0][i];
  } catch (const std::exception&) {
  }
}

void Query::writeUpdate(const std::vector<Value>& original, std::vector<Value>& values) {
  std::vector<NamedValue> changed;
  for (const auto& name : updateSpec_.writableFields) {
    const int index = fieldIndex(name);
    if (index >= 0 && fieldDef(index).kind == FieldKind::Data && values[index] != original[index])
      changed.push_back({name, values[index]});
  }
  const GeneratedStatement update =
      generateUpdate(updateSpec_, changed, keyValues(original), asReadValues(original));
  if (update.sql.empty()) return;
  std::optional<Transaction> transaction;
  if (events.duringWrite) transaction.emplace(*connection_);
  running(update.sql, [&] {
    if (connection_->session().execute(update.sql, update.params) == 0)
      throw RowChangedError(
          "The row to update was not found as it was read; another user has changed or "
          "deleted it");
  });
  if (transaction) {
    events.duringWrite(*this, {RowWriteKind::Update, original, values});
    transaction->commit();
  }
}

void Query::writeDelete(const std::vector<Value>& values) {
  const GeneratedStatement remove =
      generateDelete(updateSpec_, keyValues(values), asReadValues(values));
  std::optional<Transaction> transaction;
  if (events.duringWrite) transaction.emplace(*connection_);
  running(remove.sql, [&] {
    if (connection_->session().execute(remove.sql, remove.params) == 0)
      throw RowChangedError(
          "The row to delete was not found as it was read; another user has changed or "
          "deleted it");
  });
  if (transaction) {
    events.duringWrite(*this, {RowWriteKind::Delete, values, {}});
    transaction->commit();
  }
}

void Query::fillNewRow() {
  // A new row belongs to the master row the rows on show were fetched for,
  // whatever the master's edit buffer holds now.
  if (!masterLink_ || lastMasterValues_.size() != masterLink_->detailFields.size()) return;
  for (size_t i = 0; i < masterLink_->detailFields.size(); ++i) {
    const int index = fieldIndex(masterLink_->detailFields[i]);
    if (index < 0 || lastMasterValues_[i].isNull()) continue;
    if (!fieldDef(index).readOnly) setValue(index, lastMasterValues_[i]);
  }
}

int64_t Query::execSql() {
  const PositionalStatement statement = toPositional(effectiveSql());
  return running(statement.sql, [&] {
    return connection_->session().execute(statement.sql, bindValues(statement.parameterOrder));
  });
}

}  // namespace data
