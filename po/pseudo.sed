# The pseudo-language: every line of every text in marks, to see that a drawn text came from a catalogue.
s/.*/⟦&⟧/
