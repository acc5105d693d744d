/*
 * Links a DataSource to one dataset at a time and relays that dataset's change notices to the
 * DataSource's own observers. It also routes consumers' field changes into the dataset, starting
 * edit mode first when autoEdit allows.
 */
#include "data/data_source.h"

#include "data/errors.h"

namespace data {

void DataSource::setDataset(Dataset* dataset) {
  // Re-linking the same dataset neither resubscribes nor notifies.
  if (dataset == dataset_) return;
  // The old dataset is unsubscribed first, so it no longer calls into this data source.
  if (unsubscribeDataset_) unsubscribeDataset_();
  unsubscribeDataset_ = nullptr;
  dataset_ = dataset;
  if (dataset_) {
    const ObserverId id =
        dataset_->subscribe([this](DataChange change) { observers_.notify(change); });
    unsubscribeDataset_ = dataset_->unsubscriber(id);
  }
  // Observers are told even when unlinking (the destructor passes nullptr).
  observers_.notify(DataChange::Data);
}

void DataSource::setFieldValue(std::string_view fieldName, const Value& value) {
  if (!dataset_) throw DataError("No dataset linked");
  // Only a browsing dataset is switched to edit; an inactive one reaches setValue, which throws
  // unless the dataset is already editing.
  if (autoEdit_ && dataset_->state() == DatasetState::Browse) dataset_->edit();
  dataset_->setValue(fieldName, value);
}

}  // namespace data
