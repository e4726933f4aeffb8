#pragma once
#include <memory>
#include <vector>

namespace photos {

class AssetChangeRequest;

// The requests made by the change block running on this thread. While one exists it is the thread's current
// transaction, which the requests' factories enlist into.
class ChangeTransaction {
public:
    ChangeTransaction();
    ~ChangeTransaction();
    ChangeTransaction(const ChangeTransaction&) = delete;
    ChangeTransaction& operator=(const ChangeTransaction&) = delete;

    static ChangeTransaction* current();

    void add(std::shared_ptr<AssetChangeRequest> request) { m_requests.push_back(std::move(request)); }
    const std::vector<std::shared_ptr<AssetChangeRequest>>& requests() const { return m_requests; }

private:
    ChangeTransaction* m_enclosing;
    std::vector<std::shared_ptr<AssetChangeRequest>> m_requests;
};

}
