// The finder's main block.
