#pragma once

#include <memory>

namespace lirva::test {

// A value every instance of the fakes shares until one changes it: reads go
// to the shared value, and the first change takes a copy of this holder's
// own, which no other holder sees. The fixtures are large and a test
// program starts the fakes once per test, most of which never change them.
template <typename T>
class FakeCopyOnWrite {
public:
    FakeCopyOnWrite() = default;
    explicit FakeCopyOnWrite(std::shared_ptr<const T> shared) : m_value(std::move(shared)) {}
    // A copy would share the private value with this holder.
    FakeCopyOnWrite(const FakeCopyOnWrite &) = delete;
    FakeCopyOnWrite &operator=(const FakeCopyOnWrite &) = delete;

    // Shares `shared` again, forgetting any change.
    void share(std::shared_ptr<const T> shared) {
        m_value = std::move(shared);
        m_own = nullptr;
    }
    [[nodiscard]] const T &get() const { return *m_value; }
    // The value to change: this holder's own, copied at the first call.
    // A reference from get() taken before still reads the shared value:
    // read through get() again after a change.
    [[nodiscard]] T &forChange() {
        if (m_own == nullptr) {
            auto own = std::make_shared<T>(*m_value);
            m_own = own.get();
            m_value = std::move(own);
        }
        return *m_own;
    }
    // Whether this holder has a copy of its own.
    [[nodiscard]] bool changed() const { return m_own != nullptr; }

private:
    std::shared_ptr<const T> m_value;
    T *m_own = nullptr;
};

} // namespace lirva::test
