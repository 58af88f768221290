# promise: README, "The UTF-8 decoder": "`system` (require libgrapheme; configuring fails without it)"
configure(-DCPCACHE_GRAPHEME=system)
