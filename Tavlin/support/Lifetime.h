#pragma once

#include <memory>

namespace tavlin {

// Whether the object that set off a coroutine or a timer still lives. The owner keeps one as a
// member; a coroutine takes a token before its first co_await and checks it right after every
// one, a callback checks it before it touches the owner. A token outlives its owner and then
// reads false.
class Lifetime {
public:
    class Token {
    public:
        explicit operator bool() const
        {
            const auto alive = alive_.lock();
            return alive && *alive;
        }

    private:
        friend class Lifetime;
        explicit Token(std::weak_ptr<bool> alive) : alive_(std::move(alive)) {}
        std::weak_ptr<bool> alive_;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    ~Lifetime() { end(); }

    Token token() const { return Token(alive_); }
    // Called first in the owner's destructor, so that nothing the destructor sets off finds it.
    void end() { *alive_ = false; }

    // `work` (without arguments), run only while the owner lives.
    template<typename Work>
    auto guard(Work work) const
    {
        return [token = token(), work = std::move(work)] {
            if (token)
                work();
        };
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavlin
