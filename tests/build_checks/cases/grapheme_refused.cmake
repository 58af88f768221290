# promise: README, "The UTF-8 decoder": "any other value, the empty one too, is refused."
configure(-DCPCACHE_GRAPHEME=bundledx)
configure(-DCPCACHE_GRAPHEME=)
