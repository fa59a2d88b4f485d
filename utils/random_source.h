#pragma once

namespace lirva::utils {

// Where back-off jitter comes from; tests fix it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    [[nodiscard]] virtual double nextUnit() = 0;
};

class SystemRandomSource final : public RandomSource {
public:
    [[nodiscard]] double nextUnit() override;
};

} // namespace lirva::utils
