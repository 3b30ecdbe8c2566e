#!/usr/bin/perl
# Prints what an independent reader finds in an Excel 97-2003 workbook, one line a cell:
#   sheet<TAB>cell<TAB>type<TAB>format<TAB>value
# preceded by one line "sheet<TAB>name<TAB>rows" for each sheet. Exits 2 when it cannot parse.
use strict;
use warnings;
use Spreadsheet::ParseExcel;

binmode STDOUT, ':encoding(UTF-8)';
my $parser = Spreadsheet::ParseExcel->new();
my $book = $parser->parse($ARGV[0]);
if (!defined $book) {
    print STDERR $parser->error(), "\n";
    exit 2;
}
for my $sheet ($book->worksheets()) {
    my ($row_min, $row_max) = $sheet->row_range();
    my ($col_min, $col_max) = $sheet->col_range();
    my $rows = $row_max < $row_min ? 0 : $row_max + 1;
    print "sheet\t", $sheet->get_name(), "\t", $rows, "\n";
    for my $row ($row_min .. $row_max) {
        for my $col ($col_min .. $col_max) {
            my $cell = $sheet->get_cell($row, $col);
            next unless defined $cell;
            my $name = column_name($col) . ($row + 1);
            my $format = $cell->get_format();
            my $code = defined $format
                ? $book->{FmtClass}->FmtStringDef($format->{FmtIdx}, $book) // '' : '';
            # Texts through the formatter, which decodes their UTF-16; numbers as stored.
            my $value = $cell->type() eq 'Text' ? $cell->value() : $cell->unformatted();
            print join("\t", $sheet->get_name(), $name, $cell->type(), $code, $value), "\n";
        }
    }
}

sub column_name {
    my ($col) = @_;
    my $name = '';
    for (my $n = $col + 1; $n > 0; $n = int(($n - 1) / 26)) {
        $name = chr(65 + ($n - 1) % 26) . $name;
    }
    return $name;
}
