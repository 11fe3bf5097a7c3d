// PLACEHOLDER: being written. The box command set: one entry over an argument list, and typed calls.
