// The command line of a fuzz target's run, from the fuzz data: words of
// the target's vocabulary, -c counts, free strings and a word of the
// target's own choosing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

// The program's name, then up to 8 words: each a vocabulary word, "-c" and
// a string, a string of up to 12 bytes, or `fixed_word`.
inline std::vector<std::string> fuzz_words(FuzzedDataProvider& provider, std::span<const char* const> vocabulary,
                                           const char* fixed_word)
{
    std::vector<std::string> words = {"tessaro"};
    int count = provider.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; i++) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0:
            words.push_back(vocabulary[provider.ConsumeIntegralInRange<size_t>(0, vocabulary.size() - 1)]);
            break;
        case 1:
            words.push_back("-c" + provider.ConsumeRandomLengthString(24));
            break;
        case 2:
            words.push_back(provider.ConsumeRandomLengthString(12));
            break;
        default:
            words.push_back(fixed_word);
            break;
        }
    }
    return words;
}
