# The one search of a raw image for what an erase or a wipe must have
# removed, sourced by the witness scripts. Needs $image and $image_bytes (the
# length the image was made with).
export LC_ALL=C # byte searches: in a UTF-8 locale they crawl

# How often the text is on the raw image, read in 1 MiB pieces that overlap
# by the text's length less one (no match is cut, none counted twice); -1 when
# the image cannot be read whole, so that a failed search never counts as
# "nothing found". Only the image's own length is read: fusefat writes a
# cluster of a full disk far past the image's end (at the FAT's end-of-chain
# value times the cluster size, 128 GiB in), which is no part of the file
# system, and reading the holes up to it took a minute per search.
count_on_image() {
  perl -e '
    my ($text, $path, $size) = @ARGV;
    open(my $in, "<:raw", $path) or exit 2;
    my ($n, $tail, $left) = (0, "", $size);
    while ($left > 0) {
      my $got = read($in, my $piece, $left < (1 << 20) ? $left : (1 << 20));
      exit 2 if !defined($got) || $got == 0;
      $left -= $got;
      my $buffer = $tail . $piece;
      $n++ while $buffer =~ /\Q$text\E/g;
      $tail = substr($buffer, -(length($text) - 1));
    }
    print "$n\n";' -- "$1" "$image" "$image_bytes" || echo -1
}
